# What a module sees of the host: messages, filters, queued command text, reactors, commands.
new A
new B
load fixture.arx
# F5 goes through both filters in order; the rewritten record (a backspace) is dispatched.
type xy
press F5
press enter
command FXSEEN
# Queued command text runs after the command that queued it.
command FXSEND
# Commands by local and global name, any case.
command fxreact
command _FxReAcT
begin getpoint
end quiescentstate
command SELECT
activate A
setvar snapmode 2
begin getpoint
command FXVARS
new C
close
unload fixture.arx
command FXSEND
command _FXSEND
