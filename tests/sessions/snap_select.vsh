# A selection set runs with SNAPMODE and ORTHOMODE off and ends with both back.
new A
load Vorel.arx
setvar snapmode 1
setvar orthomode 1
begin ssget
getvar snapmode
getvar orthomode
end ssget
getvar snapmode
getvar orthomode
# the host's own selection
command SELECT
getvar snapmode
getvar orthomode
# each variable gets its own value back, whatever the other holds
setvar snapmode 0
setvar orthomode 1
command SELECT
getvar snapmode
getvar orthomode
setvar snapmode 1
setvar orthomode 0
command SELECT
getvar snapmode
getvar orthomode
setvar snapmode -1
setvar orthomode 32767
begin ssget
getvar snapmode
getvar orthomode
end ssget
getvar snapmode
getvar orthomode
