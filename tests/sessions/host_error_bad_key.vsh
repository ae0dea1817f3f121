# expect-exit: 2
new A
press ctrl+nokey
