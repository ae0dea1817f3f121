# A module whose command is running (its dialog is open, and the session goes on inside it) is not
# unloaded: one line names the command, and the session goes on in the dialog. That holds for the
# dialog its command opened and for the one a bound key's text opened; another module unloads as
# usual meanwhile, and the module unloads once the dialog is closed.
reg set HKLM\Software\Quintan\Vorel2000 CTRL+H "HOOKDEF "
new A
load Vorel.arx
load fixture.arx
command HOOKDEF
unload Vorel.arx
dialog type 3100 "still here"
dialog show
unload fixture.arx
dialog click 2
press ctrl+h
unload Vorel.arx
press escape
unload Vorel.arx
command HOOKDEF
echo done
