# Each drawing has its own variables and gets the reactor when it opens while the module is
# loaded; closing a drawing or REMOVESNAP in one detaches it from that drawing only.
load Vorel.arx
new A
new B
activate A
setvar snapmode 1
setvar orthomode 1
activate B
setvar snapmode 1
setvar orthomode 0
echo "a selection set in A touches only A"
activate A
begin ssget
getvar snapmode
getvar orthomode
activate B
getvar snapmode
getvar orthomode
activate A
end ssget
getvar snapmode
getvar orthomode
echo "and one in B only B"
activate B
command SELECT
getvar snapmode
getvar orthomode
activate A
getvar snapmode
getvar orthomode
echo "a drawing opened later"
new C
getvar snapmode
setvar snapmode 1
command PICK
getvar snapmode
close
echo "after C closed"
activate B
command PICK
echo "REMOVESNAP in A"
activate A
command REMOVESNAP
command SELECT
activate B
command SELECT
