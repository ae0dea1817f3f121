# expect-exit: 2
# A dialog action needs an open dialog: the dialog has closed by the time the action comes.
load Vorel.arx
command HOOKDEF
dialog click 2
dialog show
