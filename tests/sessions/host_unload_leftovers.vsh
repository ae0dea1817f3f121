# expect-exit: 5
# A filter still registered after the unload message is a breach of the host contract: the host
# reports it, takes it out, and the run fails.
new A
load fixture.arx
command FXREACT
command FXLEAK
unload fixture.arx
press F5
command snap
