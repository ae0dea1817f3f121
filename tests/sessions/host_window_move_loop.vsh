# Move from the dialog's system menu starts the loop that moves a window by keyboard; the session
# goes on inside it as a person's keys would (arrows move the dialog, Enter or Escape end the loop),
# actions that reach into the host run there too, and then the dialog takes the keys again.
new A
load Vorel.arx
command HOOKDEF
press alt+space
press m
echo moving
unload Vorel.arx
getvar snapmode
# letters move nothing: the loop takes them, and the command edit stays empty
type "lost"
press right
press down
press enter
echo moved
dialog show
dialog type 3100 "after"
press alt+space
press m
press escape
# the keys reached the edit again, and Escape left the second loop
dialog show
dialog click 2
command snap
