# Without the editor key nothing reaches the registry, yet the table and the list change and
# the filter uses the change at once. The dialog never creates the key.
reg set HKLM\Software\Quintan\Vorel2000 CTRL+A "ARC "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+B "BOX "
new A
load Vorel.arx
command HOOKDEF
dialog click 1027
press ctrl+n
dialog type 3100 "NEW "
dialog click 1030
dialog select 0
dialog click 1031
dialog show
dialog click 2
reg list HKLM\Software\Quintan\Vorel
reg list HKLM\Software\Quintan\Vorel2000
press ctrl+n
press ctrl+a
command REDRAW
