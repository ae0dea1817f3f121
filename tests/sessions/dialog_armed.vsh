# The capture belongs to the module, not to one opening: closing the dialog while it waits
# leaves it armed, and at the next opening the first key that forms a chord is captured
# without Next key. Keys that form no chord type and navigate as usual meanwhile. HOOK while the
# filter is on leaves the capture as it is.
reg create HKLM\Software\Quintan\Vorel
new A
load Vorel.arx
command HOOKDEF
dialog click 1027
dialog click 2
command HOOK
command HOOKDEF
# a new opening looks as always, Next key enabled, yet the capture waits
dialog show
dialog type 3100 "zoom "
press F2
dialog show
# captured once, the capture is over: the next chord goes to the edit (Ctrl+X cuts nothing)
press ctrl+x
dialog show
dialog click 1030
# Enter in the edit ends the dialog through OK
dialog click 3100
press enter
press F2
# nothing is armed now: F3 is not captured
command HOOKDEF
press F3
dialog show
# Escape ends it through Cancel
dialog click 3100
press escape
command REDRAW
