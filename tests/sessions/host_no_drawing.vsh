# The host's own commands with no drawing open say so in one line; an unknown word is still
# unknown.
command snap
command ORTHO
command select
command pick
command nosuch
new A
close
command snap
new B
command snap
