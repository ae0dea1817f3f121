# HOOK while the filter is on prints nothing and keeps the table; UNHOOK while it is off prints
# only its leading piece, which the next line runs into; the table is read again only when the
# filter goes from off to on.
reg set HKLM\Software\Quintan\Vorel2000 F2 "SNAP "
new A
load Vorel.arx
reg set HKLM\Software\Quintan\Vorel2000 F2 "ORTHO "
command HOOK
press F2
command UNHOOK
press F2
command UNHOOK
echo "next line"
command _HOOK
press F2
command _UNHOOK
command hook
