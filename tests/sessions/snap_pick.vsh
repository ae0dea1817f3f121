# A single-object pick runs with SNAPMODE off and ends with the user's value back; ORTHOMODE stays.
new A
load Vorel.arx
setvar snapmode 1
setvar orthomode 1
begin entsel
getvar snapmode
getvar orthomode
end entsel
getvar snapmode
getvar orthomode
begin nentsel
getvar snapmode
getvar orthomode
end nentsel
getvar snapmode
getvar orthomode
# the host's own pick
command PICK
getvar snapmode
# a value other than 1, negative too, comes back as it was
setvar snapmode -2
begin entsel
getvar snapmode
end entsel
getvar snapmode
# with snap already off the pick leaves it off
setvar snapmode 0
command PICK
getvar snapmode
