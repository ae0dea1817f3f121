# A request that will never end for the module, because the module unloads, REMOVESNAP takes the
# reactor away or the drawing closes, gives its drawing's values back first.
new A
setvar snapmode 1
setvar orthomode 1
load Vorel.arx
echo "unloaded during a selection set"
begin ssget
unload Vorel.arx
getvar snapmode
getvar orthomode
end ssget
getvar snapmode
getvar orthomode
echo "unloaded with requests open in two of three drawings"
new B
setvar snapmode 3
new C
setvar snapmode 1
setvar orthomode 1
load Vorel.arx
activate A
begin entsel
begin ssget
activate B
begin nentsel
activate C
unload Vorel.arx
activate A
getvar snapmode
getvar orthomode
activate B
getvar snapmode
activate C
getvar snapmode
getvar orthomode
echo "REMOVESNAP during a pick and a selection set"
load Vorel.arx
activate A
begin nentsel
begin ssget
command REMOVESNAP
getvar snapmode
getvar orthomode
end ssget
end nentsel
getvar snapmode
getvar orthomode
echo "REMOVESNAP in A leaves the pick open in B"
activate B
begin entsel
activate A
command ADDSNAP
command REMOVESNAP
activate B
getvar snapmode
end entsel
getvar snapmode
echo "a drawing closed during a selection set"
new D
setvar snapmode 1
begin ssget
close
activate B
getvar snapmode
echo "a drawing opened after it starts afresh"
new D
setvar snapmode 5
setvar orthomode 5
end ssget
getvar snapmode
getvar orthomode
