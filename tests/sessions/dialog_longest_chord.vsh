# The longest chord the filter forms, Ctrl+Alt with F1 to F9, is captured, listed, saved and
# bound whole: all 11 characters.
reg create HKLM\Software\Quintan\Vorel
new A
load Vorel.arx
command HOOKDEF
dialog click 1027
press ctrl+alt+F9
dialog type 3100 "SNAP "
dialog click 1030
dialog show
reg list HKLM\Software\Quintan\Vorel
dialog click 2
press ctrl+alt+F9
getvar snapmode
