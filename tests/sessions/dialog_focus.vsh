# A button that disables itself when clicked hands the focus to the command edit, so the dialog
# keeps its keys: after Next key, Assign and Delete the keys still type into the edit, Enter still
# ends the dialog through OK and Escape through Cancel.
reg set HKLM\Software\Quintan\Vorel2000 CTRL+B "BOX "
reg set HKLM\Software\Quintan\Vorel CTRL+B "BOX "
new A
load Vorel.arx
# Next key: Escape closes
command HOOKDEF
dialog click 1027
press escape
command REDRAW
# Next key: plain keys type into the command edit, a chord is captured
command HOOKDEF
dialog click 1027
press z
press o
press o
press m
press space
press F2
dialog show
# Assign: Enter closes, and the new binding runs
dialog click 1030
press enter
press F2
# Delete: Escape closes, and the deleted binding is gone
command HOOKDEF
dialog select 0
dialog click 1031
press escape
press ctrl+b
command REDRAW
