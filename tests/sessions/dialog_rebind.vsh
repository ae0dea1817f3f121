# Assigning a chord that is already bound replaces its command in place and selects its old
# row, whether the chord came from the list or from a capture; the filter runs the new command.
reg set HKLM\Software\Quintan\Vorel2000 CTRL+A "ARC "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+B "BOX "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+C "COPY "
reg create HKLM\Software\Quintan\Vorel
new A
load Vorel.arx
command HOOKDEF
# picking a row fills both edits and enables Assign and Delete
dialog select 1
dialog show
# typing replaces the selected text, as in an edit reached with Tab
dialog type 3100 "BREAK "
dialog click 1030
dialog show
# the same through a capture: the row stays where it was and is selected
dialog click 1027
press ctrl+c
dialog type 3100 "CHAMFER "
dialog click 1030
dialog show
reg list HKLM\Software\Quintan\Vorel
dialog click 2
press ctrl+b
press ctrl+c
press ctrl+a
