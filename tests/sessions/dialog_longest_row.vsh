# The longest row the list shows: a key and a command of 31 characters each, the most an entry
# holds, with the tab and the quotes 65 characters. The row is shown whole, and selecting it
# fills both fields whole.
reg set HKLM\Software\Quintan\Vorel2000 Key-name-thirty-one-chars-ends1 "Command-thirty-one-chars-ends-2"
reg set HKLM\Software\Quintan\Vorel2000 F1 "SNAP "
new A
load Vorel.arx
command HOOKDEF
dialog show
dialog select 1
dialog show
dialog click 2
