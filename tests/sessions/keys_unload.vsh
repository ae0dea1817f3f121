# Unloading the module leaves no command and no filter behind; it loads again as new.
reg set HKLM\Software\Quintan\Vorel2000 F2 "SNAP "
new A
load Vorel.arx
unload Vorel.arx
expect not loaded Vorel.arx
press F2
expect line "Unloading Vorel... done"
command HOOK
command UNHOOK
command HOOKDEF
command ADDSNAP
command REMOVESNAP
command _HOOK
getvar snapmode
expect snapmode 0
load Vorel.arx
press F2
expect loaded Vorel.arx
expect snapmode 1
