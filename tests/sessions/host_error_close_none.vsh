# expect-exit: 2
new A
close
close
