# Requests open in two drawings at once, as when the user switches drawings while one waits for
# objects: each drawing saves and gets back its own values, and an end in one drawing ends no
# request of the other.
new A
setvar snapmode 1
setvar orthomode 1
new B
load Vorel.arx
echo "selection sets in A and in B"
activate A
begin ssget
activate B
begin ssget
end ssget
getvar snapmode
getvar orthomode
activate A
getvar snapmode
getvar orthomode
end ssget
getvar snapmode
getvar orthomode
echo "picks in A and in B"
activate B
setvar snapmode 2
activate A
begin entsel
activate B
begin nentsel
getvar snapmode
activate A
getvar snapmode
end entsel
getvar snapmode
activate B
getvar snapmode
end nentsel
getvar snapmode
echo "an end in B while only A has a request open"
activate A
begin ssget
activate B
end ssget
end entsel
getvar snapmode
getvar orthomode
activate A
getvar snapmode
getvar orthomode
end ssget
getvar snapmode
getvar orthomode
echo "a pick in B inside a selection set in A, ended the other way round"
begin ssget
activate B
command PICK
begin entsel
activate A
end ssget
getvar snapmode
getvar orthomode
activate B
getvar snapmode
end entsel
getvar snapmode
