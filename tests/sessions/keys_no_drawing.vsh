# With no drawing open the bound text goes nowhere; once drawings are open, it runs in the
# active one.
reg set HKLM\Software\Quintan\Vorel2000 F2 "SNAP "
load Vorel.arx
press F2
new A
press F2
new B
press F2
activate A
press F2
activate B
getvar snapmode
