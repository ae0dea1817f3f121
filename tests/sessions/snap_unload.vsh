# Unloading detaches the reactor from every open drawing: requests afterwards leave the
# variables as they are, and the host keeps running.
new A
new B
new C
load Vorel.arx
activate A
setvar snapmode 1
setvar orthomode 1
activate B
setvar snapmode 1
setvar orthomode 0
activate C
setvar snapmode 0
setvar orthomode 1
unload Vorel.arx
activate A
begin ssget
begin entsel
begin nentsel
getvar snapmode
getvar orthomode
end nentsel
end entsel
end ssget
command SELECT
activate B
command SELECT
command PICK
activate C
command SELECT
new D
setvar snapmode 1
command PICK
command ADDSNAP
echo "still running"
echo "loaded again, every drawing gets the reactor"
load Vorel.arx
activate A
command SELECT
activate D
command SELECT
