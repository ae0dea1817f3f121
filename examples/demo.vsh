# The Vorel demo: the stand-in host, Vorel loading its bindings, bound keys running commands,
# a binding made in the Assign keys dialog, and snap switched off during a selection.
echo "--- the stand-in host on its own"
new Drawing1
command snap
command nosuch

echo "--- bindings in the loader key (as examples/bindings.reg holds them)"
reg set HKLM\Software\Quintan\Vorel2000 CTRL+L "SNAP "
reg set HKLM\Software\Quintan\Vorel2000 F2 "ORTHO "
reg set HKLM\Software\Quintan\Vorel2000 ALT+S "SELECT "
reg create HKLM\Software\Quintan\Vorel
reg list HKLM\Software\Quintan\Vorel2000

echo "--- Vorel loads: its filter, commands and reactor"
load Vorel.arx
echo "--- Ctrl+L, F2 and Alt+S are bound; Ctrl+K is not"
press ctrl+l
press F2
press ctrl+k
press alt+s

echo "--- HOOKDEF: bind F5 to PICK in the Assign keys dialog"
command HOOKDEF
dialog click 1027
press F5
dialog type 3100 "PICK "
dialog click 1030
dialog show
dialog click 2
reg list HKLM\Software\Quintan\Vorel
echo "--- HOOKDEF again: F2 picked from its row now toggles snap; Ctrl+L is deleted"
command HOOKDEF
dialog select 2
dialog type 3100 "SNAP "
dialog click 1030
dialog select 1
dialog click 1031
dialog show
dialog click 2
press F2
press ctrl+l

echo "--- with SNAPMODE 1 and ORTHOMODE 1: a pick (F5 now) runs with snap off, a selection with both"
setvar snapmode 1
setvar orthomode 1
press F5
command SELECT
getvar snapmode
getvar orthomode
echo "--- a pick inside a selection set: snap stays off until the selection ends"
begin ssget
command PICK
getvar snapmode
end ssget
getvar snapmode
getvar orthomode
echo "--- REMOVESNAP: a selection leaves snap and ortho on; ADDSNAP brings the reactor back"
command REMOVESNAP
command SELECT
command ADDSNAP
command SELECT

echo "--- UNHOOK: bound keys do nothing"
command UNHOOK
press ctrl+l
getvar snapmode
