# A filter still registered after the unload message is reported and taken out by the host.
new A
load fixture.arx
command FXREACT
command FXLEAK
unload fixture.arx
press F5
command snap
