#!/usr/bin/env bash
# scripts/host keeps one registry for a person's sessions: what --import writes a headless session
# lists, what a headless session writes a window session sees, and the other way round; a window
# session's transcript is on standard output too; a headless run with a display at hand opens no
# window on it. Runs scripts/host as it is, in a scratch tree holding the repository's scripts and
# programs and a copy of the person's prefix (build/wine), on an Xvfb display of its own.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "$tool is not installed"; exit 1; }
done
[ -f "$here/build/wine/.vorel-ready" ] || { echo "no prefix build/wine: run scripts/setup"; exit 1; }

work=$(mktemp -d /tmp/one-registry.XXXXXX)
tree=$work/tree
prefix=$tree/build/wine
xvfb= gui=
source "$here/tests/xvfb_display.sh"
trap end_window_test EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$tree/build"
ln -s "$here/scripts" "$tree/scripts"
ln -s "$here/build/bin" "$tree/build/bin"
source "$here/tests/scratch_prefix.sh"
copy_prefix "$here/build/wine" "$prefix"
start_xvfb "$work"
"$here/scripts/wine-start" "$prefix"

# One run of scripts/host from the tree, as a person types it; standard output in $work/out.
run() {  # what, arguments...
  local what=$1; shift
  (cd "$tree" && unset VOREL_WINEPREFIX && timeout 90 scripts/host "$@" >"$work/out" 2>"$work/err")
  local rc=$?
  [ $rc = 0 ] || fail "$what: exit code $rc: $(head -c 300 "$work/err")"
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
run "--import" --import "$here/examples/bindings.reg" </dev/null
session "headless after --import" headless 'reg list HKLM\Software\Quintan\Vorel2000'
[ "$(cat "$work/out")" = "$bindings" ] || fail "a headless session does not list the imported bindings: $(cat "$work/out")"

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
      fail "run $i ($mode) lists, on its standard output, $(cat "$work/out") instead of $listed"; }
done

# A headless run while a window is open, both in the one registry: it sees what the window wrote.
printf 'new W\nreg set %s open "set in the open window"\necho "--- set"\n' "$key" >"$work/open.vsh"
(cd "$tree" && unset VOREL_WINEPREFIX && timeout 90 scripts/host --gui --script "$work/open.vsh" \
   </dev/null >"$work/open.out" 2>"$work/open.err"; echo $? >"$work/open.rc") &
gui=$!
for _ in $(seq 300); do
  grep -qx -- "--- set" "$work/open.out" 2>/dev/null && break
  kill -0 $gui 2>/dev/null || break
  sleep 0.1
done
grep -qx -- "--- set" "$work/open.out" || { fail "the window did not run its script: $(head -c 300 "$work/open.err")"; exit 1; }
session "headless beside the open window" headless "reg list $key"
grep -qx 'open = "set in the open window"' "$work/out" || fail "a headless run does not see what the open window wrote"
window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name "W - Vorel stand-in host" 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { fail "the open window is not on the display"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
# A key pressed before Wine has activated the clicked window is lost.
xdotool mousemove $((X + 300)) $((Y + 150)) click 1
wait_focus "W - Vorel stand-in host"
window_ended() { ! kill -0 $gui 2>/dev/null; }
press_held alt F4 "Alt+F4 did not close the open window" window_ended
wait $gui
gui=
[ "$(cat "$work/open.rc")" = 0 ] || fail "the open window ended with $(cat "$work/open.rc")"

# Headless with the display at hand: the host's window stays off it while the run is held up
# (a module command that never returns, until the time limit).
printf 'new A\nload %s\ncommand FXHANG\n' "$here/build/fixtures/fixture.arx" >"$work/hang.vsh"
(cd "$tree" && timeout 60 scripts/host --sandbox --timeout 3 --script "$work/hang.vsh" >/dev/null 2>&1
 echo $? >"$work/hang.rc") &
hang=$!
while kill -0 $hang 2>/dev/null; do
  if xdotool search --onlyvisible --name "Vorel stand-in host" >/dev/null 2>&1; then
    fail "a headless run put its window on the display"
    break
  fi
done
wait $hang
[ "$(cat "$work/hang.rc")" = 3 ] || fail "the held-up headless run ended with $(cat "$work/hang.rc"), not its time limit"

[ $failures = 0 ] && echo "one_registry passed"
exit $((failures > 0))
