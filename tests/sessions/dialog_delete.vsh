# Delete removes the selected binding from the list, the table and the editor key; no row is
# selected afterwards, Delete is disabled, and the edits keep the binding, so Assign binds it
# again as the last row.
reg set HKLM\Software\Quintan\Vorel2000 CTRL+A "ARC "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+B "BOX "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+C "COPY "
reg set HKLM\Software\Quintan\Vorel CTRL+A "ARC "
reg set HKLM\Software\Quintan\Vorel CTRL+B "BOX "
new A
load Vorel.arx
command HOOKDEF
dialog select 0
dialog click 1031
dialog show
reg list HKLM\Software\Quintan\Vorel
# a disabled Delete ignores the click
dialog click 1031
dialog show
dialog click 1030
dialog show
reg list HKLM\Software\Quintan\Vorel
# delete the middle row for good: the rows after it move up
dialog select 1
dialog click 1031
dialog show
dialog click 2
reg list HKLM\Software\Quintan\Vorel
press ctrl+a
press ctrl+b
# the deleted chord is bound no more: nothing reaches the command line
press ctrl+c
command REDRAW
# a refill brings back what the loader key holds
command UNHOOK
command HOOK
command HOOKDEF
dialog show
dialog click 2
