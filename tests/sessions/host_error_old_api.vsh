# expect-exit: 1
load fixture_old_api.arx
