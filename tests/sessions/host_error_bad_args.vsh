# expect-exit: 2
new A
setvar snapmode
