# Assign on a selected row rebinds that row, whatever its name: lower-case letters, or a name
# longer than any chord (up to the 31 characters an entry holds) stay exactly as loaded.
reg set HKLM\Software\Quintan\Vorel2000 f2 "ORTHO "
reg set HKLM\Software\Quintan\Vorel2000 Twenty-five-characters-ok "SNAP "
reg set HKLM\Software\Quintan\Vorel2000 Thirty-one-characters-long-name "PICK "
reg create HKLM\Software\Quintan\Vorel
new A
load Vorel.arx
command HOOKDEF
dialog select 0
dialog type 3100 "SELECT "
dialog click 1030
dialog select 1
dialog type 3100 "ORTHO "
dialog click 1030
dialog select 2
dialog type 3100 "SNAP "
dialog click 1030
dialog show
reg list HKLM\Software\Quintan\Vorel
dialog click 2
