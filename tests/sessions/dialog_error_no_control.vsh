# expect-exit: 2
# A control the dialog does not have is a script error; the labels (id -1) are not controls.
load Vorel.arx
command HOOKDEF
dialog click -1
