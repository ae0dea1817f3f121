# expect-exit: 2
new A
begin getsomething
