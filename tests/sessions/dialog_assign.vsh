# Capture a chord, type its command, assign it: the new chord becomes the last row, selected,
# the editor key gets the value, and the filter runs the binding as soon as the dialog closes.
reg set HKLM\Software\Quintan\Vorel2000 F1 "LINE "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+Q "QUIT "
reg create HKLM\Software\Quintan\Vorel
new A
load Vorel.arx
command HOOKDEF
# at opening: the table in the list, both edits empty, only Next key, Close and the list enabled
dialog show
dialog click 1027
expect dialog 1027 disabled
# Next key disables itself while it waits
dialog show
press alt+x
expect dialog 1028 "ALT+X"
expect dialog 1030 enabled
# the captured chord enables Next key and Assign
dialog show
dialog type 3100 "CIRCLE "
dialog show
dialog click 1030
expect dialog 1030 disabled
expect reg HKLM\Software\Quintan\Vorel ALT+X "CIRCLE "
# Assign disables itself; the new binding is the last row and selected
dialog show
reg list HKLM\Software\Quintan\Vorel
dialog click 2
press alt+x
press F1
expect line "Unknown command \"LINE\"."
