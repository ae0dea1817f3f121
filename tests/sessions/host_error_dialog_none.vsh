# expect-exit: 2
dialog show
