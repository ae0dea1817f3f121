# The command edit takes any length, but Assign reads at most 31 characters: the binding, the
# row and the registry value hold the first 31.
reg create HKLM\Software\Quintan\Vorel
new A
load Vorel.arx
command HOOKDEF
dialog click 1027
press ctrl+l
dialog type 3100 "LINE 0,0 10,10 20,0 30,10 40,0 50,10 "
dialog show
dialog click 1030
dialog show
dialog click 2
reg list HKLM\Software\Quintan\Vorel
press ctrl+l
