# expect-exit: 2
# Selecting past the last row is a script error.
reg set HKLM\Software\Quintan\Vorel2000 F1 "LINE "
load Vorel.arx
command HOOKDEF
dialog select 0
dialog select 1
