# expect-exit: 1
load ../fixtures/not_a_module.arx
