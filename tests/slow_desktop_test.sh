#!/usr/bin/env bash
# A headless host and its desktop's explorer.exe when that explorer is as slow to start as on a
# loaded machine. A preloaded library stops the explorer at a point of its start, so the test
# never races it. Held 12 s from its start as it loads its window system, longer than the 10 s
# Wine itself waits for a desktop window, the host must wait and then run its session. Held past
# the host's time limit, before Wine has made it or once it has, the host must end it: nothing of
# the host may hold its standard error after it. In a scratch copy of the null-driver prefix, so
# that only this test's explorers are held.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require_tools cc
build=$here/build
work_folder "$build"
at_exit wait
own_wine "$build/wine-null"
cc -shared -fPIC -o "$work/hold_explorer.so" "$here/tests/fixtures/hold_explorer.c" ||
  fail "cannot build the explorer-holding library"
explorer= host=
# Whatever the test ends on, every explorer it holds goes on and the host it started ends.
let_go() {
  [ -z "$explorer" ] || xargs kill -CONT <"$work/held" 2>/dev/null
  [ -z "$host" ] || stop_process "$host"
}
at_exit let_go
failure_details() {
  echo "--- output:"
  cat "$work/out" "$work/err" 2>/dev/null
  echo "--- explorers held:"
  xargs -r ps -o pid,stat,etimes,args -p <"$work/held"
}

# start_held_host AT TIMEOUT: the host runs a session that needs its window, with every explorer
# it starts held at AT (start, window); $explorer is the first one, once there is one.
start_held_host() {
  : >"$work/held"
  printf 'new A\ncommand snap\n' | VOREL_HOLD_FILE=$work/held VOREL_HOLD_AT=$1 LD_PRELOAD=$work/hold_explorer.so \
    "$here/scripts/wine-env" "$build/bin/vhost.exe" --sandbox --timeout "$2" --script - >"$work/out" 2>"$work/err" &
  host=$!
  wait_until 60 "the host started no explorer for its desktop" test -s "$work/held"
  explorer=$(head -1 "$work/held")
}
# How long the held explorer has been there, in whole seconds.
explorer_age() { ps -o etimes= -p "$explorer" 2>/dev/null | tr -d " "; }
held_for() { [ "$(explorer_age)" -ge "$1" ]; }
explorer_gone() { wait_detail=$(ps -o pid,stat,etimes,args -p "$explorer" | tail -n +2); [ -z "$wait_detail" ]; }
host_ended() { ! child_running "$host"; }

step "an explorer held 12 s from its start, as it loads its window system"
start_held_host window 90
wait_until 60 "the held explorer did not become 12 s old" held_for 12
host_ended && fail "the host ended while its desktop's explorer was held"
[ -s "$work/out" ] && fail "the session ran before its desktop was ready"
kill -CONT "$explorer"
explorer=
wait "$host"
rc=$?
host=
[ $rc = 0 ] || fail "exit code $rc after a slow explorer"
[ "$(cat "$work/out")" = $'Command: snap\nsnapmode = 1' ] || fail "the session did not run after a slow explorer"

# The time limit is past while the explorer is held: before Wine has made it, the host is still
# in the call that starts it; once it has, the host waits for its desktop window.
for at in start window; do
  step "an explorer held at its $at past the host's time limit"
  start_held_host $at 2
  wait_until 60 "the host did not say its time limit was past" grep -q 'did not finish within 2 s' "$work/err"
  kill -CONT "$explorer"
  wait_until 40 "the host did not end after its time limit" host_ended
  wait "$host"
  rc=$?
  host=
  [ $rc = 3 ] || fail "exit code $rc at the time limit, expected 3"
  wait_until 40 "the explorer outlived its host" explorer_gone
  explorer=
done
echo "the host waited for its desktop's slow explorer, and left none behind at its time limit"
