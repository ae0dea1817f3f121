# expect-exit: 2
# A script that ends with the dialog open is a script error, and the host ends there, without
# unloading the module whose dialog is still running.
new A
load Vorel.arx
command HOOKDEF
unload Vorel.arx
