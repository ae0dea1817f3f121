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
press F2
press alt+s
press ctrl+alt+p
press F4
# Shift takes no part in a chord: Shift+F2 is F2
press shift+F2
echo "--- unbound keys"
press ctrl+k
press alt+l
press F3
press F10
press ctrl+F10
echo "--- UNHOOK"
command UNHOOK
press ctrl+l
press F2
getvar snapmode
getvar orthomode
