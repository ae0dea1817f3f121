#!/usr/bin/env bash
# The host's contract check, one case per rule: fixture_breach.arx breaks the rule its command
# names, and the session ends with exit code 5 and one line on standard error naming the rule,
# the module and the call (a breach made twice is said once). Without a command it keeps the
# contract: exit code 0, nothing on standard error.
#   tests/contract_breach_test.sh HOST     (the tests' copy of vhost.exe, beside the fixtures)
set -u
host=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

# Each case: its name (the rule it breaks, or "none"), the session after "new A" and "load
# fixture_breach.arx" ("\n" between actions), and the call its breach line names.
names=() sessions=() calls=()
add() { names+=("$1"); sessions+=("$2"); calls+=("$3"); }
add none "command SNAP" ""
add call-outside-load "command BREAK_CALL_OUTSIDE_LOAD" acutPrintf
add filter-twice "command BREAK_FILTER_TWICE" acedRegisterFilterWinMsg
add filter-not-registered "command BREAK_FILTER_NOT_REGISTERED" acedRemoveFilterWinMsg
add left-after-unload "command BREAK_LEFT_AFTER_UNLOAD" "command LEFTBEHIND"
add reactor-on-closed-drawing "command BREAK_REACTOR_ON_CLOSED_DRAWING\nclose" \
    "input-context reactor in A"
add unknown-list "command BREAK_UNKNOWN_LIST" acutRelRb
add list-never-released "command BREAK_LIST_NEVER_RELEASED" acutBuildList
add unread-value "command BREAK_UNREAD_VALUE" "acedSetVar snapmode 7 in A"
during_request="setvar snapmode 1\nbegin getpoint\ncommand BREAK_SETTINGS_NOT_RESTORED\nend getpoint"
add settings-not-restored "$during_request" "snapmode in A: 1 before, 0 after"
add send-not-to-active-drawing "command BREAK_SEND_NOT_TO_ACTIVE_DRAWING" \
    "sendStringToExecute to no drawing"
add call-in-filter "command BREAK_CALL_IN_FILTER\npress F6\npress F6" acutPrintf
add filter-result "command BREAK_FILTER_RESULT\npress F6\npress F6" "window-message filter"
add filter-record "command BREAK_FILTER_RECORD\npress F6\npress F6" "window-message filter"

run() {  # name session
  printf 'new A\nload fixture_breach.arx\n%b\n' "$2" >"$work/$1.vsh"
  (cd "$work" && "$here/scripts/wine-env" "$host" --sandbox --timeout 60 --script "$1.vsh" \
     </dev/null >"$1.out" 2>"$1.err")
  echo $? >"$work/$1.rc"
}

# Six at a time: the machine runs other suites beside this one.
running=0
for i in "${!names[@]}"; do
  run "${names[$i]}" "${sessions[$i]}" &
  running=$((running + 1))
  if [ $running -ge 6 ]; then wait -n; running=$((running - 1)); fi
done
wait

failures=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  if [ "$name" = none ]; then want_rc=0 want_err=""
  else want_rc=5 want_err="vhost: contract breach: $name: fixture_breach.arx: ${calls[$i]}"
  fi
  rc=$(cat "$work/$name.rc") err=$(cat "$work/$name.err")
  if [ "$rc" != "$want_rc" ] || [ "$err" != "$want_err" ]; then
    failures=$((failures + 1))
    echo "FAIL $name: exit code $rc (want $want_rc)"
    echo "  standard error:"; sed 's/^/    /' "$work/$name.err"
    echo "  wanted:"; echo "    $want_err"
    echo "  transcript:"; sed 's/^/    /' "$work/$name.out"
  fi
done
[ $failures -eq 0 ] && echo "every rule's case is caught by its name"
exit $((failures > 0))
