# The drawing a running command was started in stays open while the command runs (its dialog is
# open): one line says why. Other drawings open and close meanwhile, and the drawing closes once
# the dialog is closed.
new A
new B
load Vorel.arx
activate A
setvar snapmode 1
command HOOKDEF
close
# A is still the active drawing
getvar snapmode
new C
close
activate B
close
close
dialog click 2
close
echo no drawing is open
