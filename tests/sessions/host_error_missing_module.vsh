# expect-exit: 1
load nosuch.arx
