# A second begin of the same kind before the end neither saves nor clears again; the first end
# puts back the value the first begin saved.
new A
load Vorel.arx
setvar snapmode 1
setvar orthomode 1
begin entsel
begin entsel
getvar snapmode
end entsel
getvar snapmode
# the repeat does nothing at all, even when the variable changed in between
begin entsel
setvar snapmode 5
begin entsel
getvar snapmode
end entsel
getvar snapmode
# entsel and nentsel are one kind: a pick
begin nentsel
begin entsel
end entsel
getvar snapmode
end nentsel
getvar snapmode
# selection sets
begin ssget
begin ssget
getvar snapmode
getvar orthomode
end ssget
getvar snapmode
getvar orthomode
begin ssget
setvar snapmode 7
setvar orthomode 8
begin ssget
getvar snapmode
getvar orthomode
end ssget
getvar snapmode
getvar orthomode
