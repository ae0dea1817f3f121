# Assign does nothing, without a message, when the key or the command is empty; a disabled
# button ignores clicks.
reg set HKLM\Software\Quintan\Vorel2000 CTRL+A "ARC "
reg create HKLM\Software\Quintan\Vorel
new A
load Vorel.arx
command HOOKDEF
# before anything was captured or chosen, Assign is disabled and ignores the click
dialog click 1030
dialog click 1031
dialog show
# a captured chord with an empty command
dialog click 1027
press ctrl+e
dialog click 1030
dialog show
# a chosen row, then Next key empties both edits while Assign stays enabled: no key
dialog select 0
dialog click 1027
dialog type 3100 "ERASE "
dialog click 1030
dialog show
reg list HKLM\Software\Quintan\Vorel
dialog click 2
press ctrl+e
command REDRAW
