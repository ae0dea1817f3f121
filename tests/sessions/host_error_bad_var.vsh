# expect-exit: 2
new A
getvar gridmode
