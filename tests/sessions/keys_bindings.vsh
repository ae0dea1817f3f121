# Bound keys run their command text exactly as stored, unbound keys do nothing, and after
# UNHOOK no key is bound.
reg set HKLM\Software\Quintan\Vorel2000 CTRL+L "SNAP "
reg set HKLM\Software\Quintan\Vorel2000 F2 "ORTHO "
reg set HKLM\Software\Quintan\Vorel2000 ALT+S "SELECT "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+P "PICK "
reg set HKLM\Software\Quintan\Vorel2000 F4 "nosuch "
new A
load Vorel.arx
press ctrl+l
expect snapmode 1
expect line "snapmode = 1"
press F2
expect orthomode 1
press alt+s
press ctrl+alt+p
press F4
expect line "Unknown command \"nosuch\"."
# Shift takes no part in a chord: Shift+F2 is F2
press shift+F2
expect orthomode 0
echo "--- unbound keys"
press ctrl+k
press alt+l
press F3
press F10
press ctrl+F10
# none of them printed a thing
expect line "--- unbound keys"
echo "--- UNHOOK"
command UNHOOK
press ctrl+l
press F2
expect line "Unloading Vorel... done"
expect orthomode 0
getvar snapmode
getvar orthomode
