#!/usr/bin/env bash
# A session of 2,000 load/unload cycles of Vorel.arx in one host process ends normally, and the
# key bound at its start still runs its command at the end.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# In a copy of the tests' prefix with a wineserver of its own: its 4,000 loads and unloads keep a
# wineserver busy, and the one the other tests share is then theirs alone.
work_folder "$here/build"
own_wine "$here/build/wine-null"
{
  echo 'new Drawing1'
  echo 'reg set HKLM\Software\Quintan\Vorel2000 F2 "ORTHO "'
  for _ in $(seq 2000); do echo 'load Vorel.arx'; echo 'unload Vorel.arx'; done
  echo 'load Vorel.arx'
  echo 'echo last load'
  echo 'press F2'
} >"$work/cycles.vsh"
# Hung when no load or unload is reported for 30 s; the host's own limit is a last resort.
"$here/scripts/wine-env" "$here/build/bin/vhost.exe" --sandbox --timeout 3600 --script "$work/cycles.vsh" \
  </dev/null >"$work/out" 2>"$work/err" &
host=$!
watch_progress 30 "$work/out" $host ||
  note_failure "no progress for 30 s, after $(grep -c '^Loading Vorel... done$' "$work/out") loads"
wait $host
rc=$?
[ "$rc" = 0 ] || { note_failure "exit code $rc, expected 0"; cat "$work/err" >&2; }
loads=$(grep -c '^Loading Vorel... done$' "$work/out")
check "the loads reported" "$loads" 2001
last=$(sed -n '/^last load$/,$p' "$work/out" | sed -n '2,3p')
check "what F2 gave after the last load" "$last" $'Command: ORTHO\northomode = 1'
finish_checks "2000 cycles: exit 0, F2 still runs ORTHO"
