# Two drawings with their own variables, typed commands, registry values.
new First
setvar snapmode 1
new Second
getvar snapmode
expect snapmode 0
setvar OrthoMode 1
command ortho
command Snap
activate First
expect snapmode 1
expect orthomode 0
getvar snapmode
getvar orthomode
command select
command pick
command nosuch
type "line"
press backspace
press backspace
type ne
press space
press enter
reg set HKLM\Software\Quintan\Vorel2000 CTRL+L "SNAP "
reg set HKLM\Software\Quintan\Vorel2000 "ALT+X" "with \"quotes\"\t"
reg raw HKLM\Software\Quintan\Vorel2000 Count REG_DWORD 05,00,00,00
reg raw HKLM\Software\Quintan\Vorel2000 NoZero REG_SZ 41,42
expect reg HKLM\Software\Quintan\Vorel2000 ALT+X "with \"quotes\"\t"
expect reg HKLM\Software\Quintan\Vorel2000 NoZero "AB"
expect reg HKLM\Software\Quintan\Vorel2000 Absent missing
reg list HKLM\Software\Quintan\Vorel2000
reg delete HKLM\Software\Quintan\Vorel2000 Count
expect reg HKLM\Software\Quintan\Vorel2000 Count missing
expect reg HKLM\Software\Quintan\Vorel2000 CTRL+L "SNAP "
reg list HKLM\Software\Quintan\Vorel2000
reg delete HKLM\Software\Quintan
expect reg HKLM\Software\Quintan\Vorel2000 CTRL+L missing
reg list HKLM\Software\Quintan\Vorel2000
reg create HKLM\Software\Empty
reg list HKLM\Software\Empty
echo "end of session"
