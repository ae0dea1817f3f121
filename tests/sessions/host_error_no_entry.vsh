# expect-exit: 1
load fixture_no_entry.arx
