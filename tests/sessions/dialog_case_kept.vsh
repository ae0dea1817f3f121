# The key edit shows a chord in upper case, yet a chord is assigned exactly as its row holds it or
# as it was captured: "Up" rebinds its own row, Ctrl+Up is bound as "CTRL+Up", and both fire.
reg set HKLM\Software\Quintan\Vorel2000 Up "ORTHO "
reg create HKLM\Software\Quintan\Vorel
new A
load Vorel.arx
command HOOKDEF
dialog select 0
dialog type 3100 "SNAP "
dialog click 1030
dialog click 1027
press ctrl+up
dialog type 3100 "ORTHO "
dialog click 1030
dialog show
reg list HKLM\Software\Quintan\Vorel
dialog click 2
press up
getvar orthomode
press ctrl+up
getvar snapmode
