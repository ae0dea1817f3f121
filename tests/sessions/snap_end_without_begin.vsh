# An end whose begin saved nothing changes nothing: the variables keep what the user set.
new A
load Vorel.arx
setvar snapmode 1
setvar orthomode 1
end entsel
end nentsel
end ssget
getvar snapmode
getvar orthomode
# after a finished request a further end does not bring back what that request saved
command SELECT
setvar snapmode 0
setvar orthomode 0
end ssget
end entsel
getvar snapmode
getvar orthomode
begin entsel
end entsel
setvar snapmode 3
end nentsel
end entsel
getvar snapmode
# a pick's end does not end a selection set, nor the other way round
setvar snapmode 1
setvar orthomode 1
begin ssget
end entsel
getvar snapmode
getvar orthomode
end ssget
begin entsel
end ssget
getvar snapmode
getvar orthomode
end entsel
getvar snapmode
getvar orthomode
