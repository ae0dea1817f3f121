# expect-exit: 2
new A
frobnicate now
