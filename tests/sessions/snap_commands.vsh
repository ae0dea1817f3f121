# ADDSNAP and REMOVESNAP print their message every time; the drawing holds the reactor once.
new A
load Vorel.arx
setvar snapmode 1
command ADDSNAP
command ADDSNAP
command PICK
# one REMOVESNAP detaches it, however often it was added
command REMOVESNAP
command PICK
command REMOVESNAP
command PICK
# the global names do the same
command _ADDSNAP
command PICK
command _REMOVESNAP
command PICK
# with no drawing open the commands only print
close
command ADDSNAP
command REMOVESNAP
new B
setvar snapmode 1
command PICK
