# Picks and selection sets inside each other: while either is open SNAPMODE stays off, while a
# selection set is open ORTHOMODE too; when both have ended the user's values are back.
new A
load Vorel.arx
setvar snapmode 1
setvar orthomode 1
echo "pick inside a selection set"
begin ssget
begin entsel
getvar snapmode
getvar orthomode
end entsel
getvar snapmode
getvar orthomode
end ssget
getvar snapmode
getvar orthomode
echo "selection set inside a pick"
begin nentsel
begin ssget
getvar snapmode
getvar orthomode
end ssget
getvar snapmode
getvar orthomode
end nentsel
getvar snapmode
getvar orthomode
echo "the host's selection inside a pick, its pick inside a selection set"
begin entsel
command SELECT
end entsel
begin ssget
command PICK
end ssget
getvar snapmode
getvar orthomode
echo "a pick begun again inside a selection set inside a pick"
begin entsel
begin ssget
begin nentsel
end nentsel
getvar snapmode
getvar orthomode
end ssget
end entsel
getvar snapmode
getvar orthomode
echo "a pick ending before the selection set begun inside it"
begin entsel
begin ssget
end entsel
getvar snapmode
getvar orthomode
end ssget
getvar snapmode
getvar orthomode
