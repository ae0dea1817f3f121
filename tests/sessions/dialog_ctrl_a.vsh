# With the capture armed, Ctrl held with A shows CTRL+A and the A never reaches the edit, while
# plain letters typed meanwhile do; Alt chords are captured whole and open no menu.
reg create HKLM\Software\Quintan\Vorel
new A
load Vorel.arx
command HOOKDEF
dialog click 1027
dialog type 3100 "line"
press a
dialog show
press ctrl+a
dialog show
# typing goes on in the edit where it was
press shift+x
dialog show
dialog click 1027
press ctrl+alt+d
dialog show
dialog click 1027
press alt+F4
dialog show
dialog click 1027
press shift+F5
dialog show
dialog click 2
