# A module that never unlocked itself stays loaded.
load fixture_locked.arx
unload fixture_locked.arx
echo still here
