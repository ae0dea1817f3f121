#!/usr/bin/env bash
# A session of 5,000 load/unload cycles of Vorel.arx in one host process ends normally, and the
# key bound at its start still runs its command at the end.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
{
  echo 'new Drawing1'
  echo 'reg set HKLM\Software\Quintan\Vorel2000 F2 "ORTHO "'
  for _ in $(seq 5000); do echo 'load Vorel.arx'; echo 'unload Vorel.arx'; done
  echo 'load Vorel.arx'
  echo 'echo last load'
  echo 'press F2'
} >"$work/cycles.vsh"
"$here/scripts/wine-env" "$here/build/bin/vhost.exe" --sandbox --timeout 100 --script "$work/cycles.vsh" \
  </dev/null >"$work/out" 2>"$work/err"
rc=$?
status=0
[ "$rc" = 0 ] || { echo "exit code $rc, expected 0"; cat "$work/err"; status=1; }
loads=$(grep -c '^Loading Vorel... done$' "$work/out")
[ "$loads" = 5001 ] || { echo "$loads loads reported, expected 5001"; status=1; }
last=$(sed -n '/^last load$/,$p' "$work/out" | sed -n '2,3p')
want=$'Command: ORTHO\northomode = 1'
[ "$last" = "$want" ] || { printf 'after the last load F2 gave:\n%s\n' "$last"; status=1; }
[ $status = 0 ] && echo "5000 cycles: exit 0, F2 still runs ORTHO"
exit $status
