#!/usr/bin/env bash
# scripts/host keeps one registry for a person's sessions: what --import writes a headless session
# lists, what a headless session writes a window session sees, and the other way round; a window
# session's transcript is on standard output too; a headless run with a display at hand opens no
# window on it. Runs scripts/host as it is, in a scratch tree holding the repository's scripts and
# programs and a copy of the person's prefix (build/wine), on an Xvfb display of its own.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require_tools Xvfb xdotool
[ -f "$here/build/wine/.vorel-ready" ] || fail "no prefix build/wine: run scripts/setup"
work_folder "$here/build"
at_exit wait
start_xvfb
tree=$work/tree
mkdir -p "$tree/build"
ln -s "$here/scripts" "$tree/scripts"
ln -s "$here/build/bin" "$tree/build/bin"
prefix=$tree/build/wine
scratch_prefix "$here/build/wine" "$prefix"
start_wine "$prefix"
gui=
at_exit stop_gui

# One run of scripts/host from the tree, as a person types it; standard output in $work/out.
run() {  # what, arguments...
  local what=$1; shift
  (cd "$tree" && unset VOREL_WINEPREFIX && timeout 90 scripts/host "$@" >"$work/out" 2>"$work/err")
  local rc=$?
  [ $rc = 0 ] || note_failure "$what: exit code $rc: $(head -c 300 "$work/err")"
  return $rc
}
session() {  # what, mode (headless or window), script
  printf '%s\n' "$3" >"$work/script.vsh"
  if [ "$2" = window ]; then
    run "$1" --gui --script "$work/script.vsh" </dev/null
  else
    run "$1" --script - <"$work/script.vsh"
  fi
}

bindings='ALT+P = "PICK "
ALT+S = "SELECT "
CTRL+ALT+U = "UNHOOK "
CTRL+L = "SNAP "
F2 = "ORTHO "
F3 = "HOOKDEF "'
step "--import, then a headless session"
run "--import" --import "$here/examples/bindings.reg" </dev/null
session "headless after --import" headless 'reg list HKLM\Software\Quintan\Vorel2000'
[ "$(cat "$work/out")" = "$bindings" ] || note_failure "a headless session does not list the imported bindings: $(cat "$work/out")"

step "headless and window sessions in turn"
# Each writes a value under one key, and lists the key: it sees what the runs before it wrote.
# The window ends its script with Alt+F4, which closes it.
key='HKLM\Software\VorelOneRegistry'
writers=(headless window headless window)
listed=
for i in "${!writers[@]}"; do
  mode=${writers[$i]}
  script="reg set $key run$i \"set $mode\""$'\n'"reg list $key"
  [ "$mode" = window ] && script+=$'\npress alt+F4'
  listed+="${listed:+$'\n'}run$i = \"set $mode\""
  session "run $i ($mode)" "$mode" "$script" &&
    { [ "$(cat "$work/out")" = "$listed" ] ||
      note_failure "run $i ($mode) lists, on its standard output, $(cat "$work/out") instead of $listed"; }
done

step "a headless run beside an open window"
# A headless run while a window is open, both in the one registry: it sees what the window wrote.
printf 'new W\nreg set %s open "set in the open window"\necho "--- set"\n' "$key" >"$work/open.vsh"
(cd "$tree" && unset VOREL_WINEPREFIX && timeout 90 scripts/host --gui --script "$work/open.vsh" \
   </dev/null >"$work/open.out" 2>"$work/open.err"; echo $? >"$work/open.rc") &
gui=$!
# The window's script has set the value; fails at once when the window ended first.
# (Whether it runs is asked before its output is read, which then holds all it wrote.)
window_has_set() {
  local running=1
  child_running $gui || running=0
  grep -qx -- "--- set" "$work/open.out" 2>/dev/null && return 0
  [ $running = 1 ] || fail "the window did not run its script: $(head -c 300 "$work/open.err")"
  wait_detail=$(head -c 300 "$work/open.err")
  return 1
}
wait_until $window_wait "the window did not run its script" window_has_set
session "headless beside the open window" headless "reg list $key"
grep -qx 'open = "set in the open window"' "$work/out" || note_failure "a headless run does not see what the open window wrote"
wait_until $window_wait "the open window is not on the display" window_shown "W - Vorel stand-in host"
eval "$(xdotool getwindowgeometry --shell "$(find_window "W - Vorel stand-in host")")"
# A key pressed before Wine has activated the clicked window is lost.
xdotool mousemove $((X + 300)) $((Y + 150)) click 1
wait_focus "W - Vorel stand-in host"
window_ended() { ! child_running $gui; }
press_held alt F4 "Alt+F4 did not close the open window" window_ended
wait $gui
gui=
[ "$(cat "$work/open.rc")" = 0 ] || note_failure "the open window ended with $(cat "$work/open.rc")"

step "a held-up headless run with a display at hand"
# Headless with the display at hand: the host's window stays off it while the run is held up
# (a module command that never returns, until the time limit).
printf 'new A\nload %s\ncommand FXHANG\n' "$here/build/fixtures/fixture.arx" >"$work/hang.vsh"
(cd "$tree" && timeout 60 scripts/host --sandbox --timeout 3 --script "$work/hang.vsh" >/dev/null 2>&1
 echo $? >"$work/hang.rc") &
hang=$!
while child_running $hang; do
  if xdotool search --onlyvisible --name "Vorel stand-in host" >/dev/null 2>&1; then
    note_failure "a headless run put its window on the display"
    break
  fi
done
wait $hang
[ "$(cat "$work/hang.rc")" = 3 ] || note_failure "the held-up headless run ended with $(cat "$work/hang.rc"), not its time limit"

# Ended, the prefix's wineserver leaves no socket folder behind (Wine's own would stay).
socket=$(cat "$prefix/wineserver" 2>/dev/null) || note_failure "the prefix names no wineserver socket folder"
end_wine "$prefix"
[ -z "$socket" ] || [ ! -e "${TMPDIR:-/tmp}/$socket" ] || note_failure "the ended wineserver left ${TMPDIR:-/tmp}/$socket"

finish_checks "one_registry passed"
