#!/usr/bin/env bash
# A headless host gets its window when its desktop's explorer.exe is as slow to start as on a
# loaded machine: the test holds that explorer stopped until the host has waited longer than the
# 10 s Wine itself gives it, then lets it go; the session must then run. In a scratch copy of the
# null-driver prefix, so that only this test's explorer is ever stopped.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
build=$here/build
work_folder "$build"
at_exit wait
own_wine "$build/wine-null"
explorer= host=
# Whatever the test ends on, the explorer it stopped goes on and the host it started ends.
let_go() {
  [ -n "$explorer" ] && kill -CONT "$explorer" 2>/dev/null
  [ -n "$host" ] && kill "$host" 2>/dev/null
}
at_exit let_go
failure_details() { echo "--- output:"; cat "$work/out" "$work/err" 2>/dev/null; }

# A new explorer.exe of this prefix: one started since the list in $work/before was taken.
new_explorer() {
  local p
  for p in $(pgrep -f 'explorer.exe' | grep -vxF -f "$work/before"); do
    grep -qzx "WINEPREFIX=$prefix" "/proc/$p/environ" 2>/dev/null && { echo "$p"; return; }
  done
}
# Stops the host's explorer as soon as it is there (polled without a pause: it is idle within a
# tenth of a second); gives up when the host ended first.
stop_new_explorer() {
  local deadline=$((SECONDS + 30))
  while [ $SECONDS -lt $deadline ] && kill -0 "$host" 2>/dev/null; do
    explorer=$(new_explorer)
    [ -n "$explorer" ] && { kill -STOP "$explorer"; return 0; }
  done
  kill -0 "$host" 2>/dev/null && fail "no explorer started for the host's desktop (within 30 s)"
  return 0
}
ended_or_older() { ! kill -0 "$host" 2>/dev/null || [ "$(ps -o etimes= -p "$host" 2>/dev/null || echo 0)" -ge "$1" ]; }
expected=$'Command: snap\nsnapmode = 1'

# The host's desktop is made at its start; its explorer is stopped as soon as it is there. When it
# was quicker than that and had made the desktop's window already, the host goes on at once and
# nothing was shown: then again, at most five times.
for attempt in 1 2 3 4 5; do
  step "attempt $attempt: the host started, its desktop's explorer stopped"
  pgrep -f 'explorer.exe' >"$work/before"
  printf 'new A\ncommand snap\n' | "$here/scripts/wine-env" "$build/bin/vhost.exe" --sandbox --timeout 60 \
    --script - >"$work/out" 2>"$work/err" &
  host=$!
  explorer=
  stop_new_explorer
  # Held past Wine's own limit: the host is 12 s old and still waits, with nothing run yet.
  wait_until 40 "the host neither ended nor waited" ended_or_older 12
  if kill -0 "$host" 2>/dev/null; then
    [ -s "$work/out" ] && fail "the session ran before its desktop was ready"
    kill -CONT "$explorer"
    explorer=
    wait "$host"
    rc=$?
    host=
    [ $rc = 0 ] || fail "exit code $rc after a slow explorer"
    [ "$(cat "$work/out")" = "$expected" ] || fail "the session did not run after a slow explorer"
    echo "the host waited for its desktop's explorer and ran its session"
    exit 0
  fi
  wait "$host"
  rc=$?
  host=
  [ -n "$explorer" ] && kill -CONT "$explorer"
  explorer=
  [ $rc = 0 ] && [ "$(cat "$work/out")" = "$expected" ] ||
    fail "exit code $rc while the desktop's explorer was stopped"
done
fail "the explorer was ready before it could be stopped, five times"
