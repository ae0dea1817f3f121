# With all 80 slots taken, Assign of a new chord saves nothing, changes nothing and says on the
# command line that the table is full; a chord already bound can still be given a new command,
# and a slot freed by Delete takes the new chord.
reg create HKLM\Software\Quintan\Vorel
reg set HKLM\Software\Quintan\Vorel2000 CTRL+A "CA "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+B "CB "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+C "CC "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+D "CD "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+E "CE "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+F "CF "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+G "CG "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+H "CH "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+I "CI "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+J "CJ "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+K "CK "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+L "CL "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+M "CM "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+N "CN "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+O "CO "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+P "CP "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+Q "CQ "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+R "CR "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+S "CS "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+T "CT "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+U "CU "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+V "CV "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+W "CW "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+X "CX "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+Y "CY "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+Z "CZ "
reg set HKLM\Software\Quintan\Vorel2000 ALT+A "CA "
reg set HKLM\Software\Quintan\Vorel2000 ALT+B "CB "
reg set HKLM\Software\Quintan\Vorel2000 ALT+C "CC "
reg set HKLM\Software\Quintan\Vorel2000 ALT+D "CD "
reg set HKLM\Software\Quintan\Vorel2000 ALT+E "CE "
reg set HKLM\Software\Quintan\Vorel2000 ALT+F "CF "
reg set HKLM\Software\Quintan\Vorel2000 ALT+G "CG "
reg set HKLM\Software\Quintan\Vorel2000 ALT+H "CH "
reg set HKLM\Software\Quintan\Vorel2000 ALT+I "CI "
reg set HKLM\Software\Quintan\Vorel2000 ALT+J "CJ "
reg set HKLM\Software\Quintan\Vorel2000 ALT+K "CK "
reg set HKLM\Software\Quintan\Vorel2000 ALT+L "CL "
reg set HKLM\Software\Quintan\Vorel2000 ALT+M "CM "
reg set HKLM\Software\Quintan\Vorel2000 ALT+N "CN "
reg set HKLM\Software\Quintan\Vorel2000 ALT+O "CO "
reg set HKLM\Software\Quintan\Vorel2000 ALT+P "CP "
reg set HKLM\Software\Quintan\Vorel2000 ALT+Q "CQ "
reg set HKLM\Software\Quintan\Vorel2000 ALT+R "CR "
reg set HKLM\Software\Quintan\Vorel2000 ALT+S "CS "
reg set HKLM\Software\Quintan\Vorel2000 ALT+T "CT "
reg set HKLM\Software\Quintan\Vorel2000 ALT+U "CU "
reg set HKLM\Software\Quintan\Vorel2000 ALT+V "CV "
reg set HKLM\Software\Quintan\Vorel2000 ALT+W "CW "
reg set HKLM\Software\Quintan\Vorel2000 ALT+X "CX "
reg set HKLM\Software\Quintan\Vorel2000 ALT+Y "CY "
reg set HKLM\Software\Quintan\Vorel2000 ALT+Z "CZ "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+A "CA "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+B "CB "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+C "CC "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+D "CD "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+E "CE "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+F "CF "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+G "CG "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+H "CH "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+I "CI "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+J "CJ "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+K "CK "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+L "CL "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+M "CM "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+N "CN "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+O "CO "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+P "CP "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+Q "CQ "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+R "CR "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+S "CS "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+T "CT "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+U "CU "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+V "CV "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+W "CW "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+X "CX "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+Y "CY "
reg set HKLM\Software\Quintan\Vorel2000 CTRL+ALT+Z "CZ "
reg set HKLM\Software\Quintan\Vorel2000 F1 "F1 "
reg set HKLM\Software\Quintan\Vorel2000 F2 "F2 "
new A
load Vorel.arx
command HOOKDEF
dialog click 1027
press F3
dialog type 3100 "THIRD "
dialog click 1030
# Assign stays enabled, nothing is selected, the list is as it was
dialog show
reg list HKLM\Software\Quintan\Vorel
dialog click 1027
press F1
dialog type 3100 "FIRST "
dialog click 1030
reg list HKLM\Software\Quintan\Vorel
# delete the row of F1, and F3 fits
dialog select 78
dialog click 1031
dialog click 1027
press F3
dialog type 3100 "THIRD "
dialog click 1030
dialog show
reg list HKLM\Software\Quintan\Vorel
dialog click 2
press F3
press F1
command REDRAW
