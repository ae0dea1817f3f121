#!/usr/bin/env bash
# scripts/host --import followed at once by scripts/host --gui, five times over, with the import
# made without a display and with one: each window opens and has the imported bindings. Runs in a
# private copy of the X11 prefix (its registry is the test's alone) on an Xvfb display of its own.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "$tool is not installed"; exit 1; }
done
[ -f "$here/build/wine-x11/.vorel-ready" ] || { echo "no X11 prefix: run scripts/setup"; exit 1; }

work=$(mktemp -d /tmp/import-then-gui.XXXXXX)
prefix=$work/prefix
xvfb= gui=
source "$here/tests/xvfb_display.sh"
trap end_window_test EXIT
fail() {
  echo "FAIL: $*"
  echo "--- transcript:"; cat "$work/transcript" 2>/dev/null
  echo "--- standard output and error:"; cat "$work/out" "$work/err" 2>/dev/null
  exit 1
}

start_xvfb "$work"

cp -a "$here/build/wine-x11" "$prefix"
export VOREL_WINEPREFIX=$prefix
# The bindings the window uses are taken away at its end, so each window shows what the import
# just before it wrote.
cat >"$work/show.vsh" <<'SCRIPT'
new D1
load Vorel.arx
press ctrl+l
reg delete HKLM\Software\Quintan\Vorel2000
echo "--- bound from the import"
SCRIPT

for try in 1 2 3 4 5; do
  for import_display in "" "$DISPLAY"; do
    case=" (try $try, import with DISPLAY=${import_display:-nothing})"
    if [ -n "$import_display" ]; then
      "$here/scripts/host" --import "$here/examples/bindings.reg" </dev/null >"$work/out" 2>"$work/err"
    else
      env -u DISPLAY "$here/scripts/host" --import "$here/examples/bindings.reg" </dev/null >"$work/out" 2>"$work/err"
    fi
    rc=$?
    [ $rc = 0 ] || fail "--import exit code $rc$case"
    rm -f "$work/transcript"
    "$here/scripts/host" --gui --transcript "$work/transcript" --script "$work/show.vsh" \
      </dev/null >"$work/out" 2>"$work/err" &
    gui=$!
    for _ in $(seq 300); do
      grep -qx -- "--- bound from the import" "$work/transcript" 2>/dev/null && break
      kill -0 "$gui" 2>/dev/null || { wait "$gui"; fail "--gui ended with exit code $?$case"; }
      sleep 0.1
    done
    grep -qx "Command: SNAP" "$work/transcript" || fail "the window has no bindings$case"
    window=
    for _ in $(seq 50); do
      window=$(xdotool search --onlyvisible --name "D1 - Vorel stand-in host" 2>/dev/null | head -1)
      [ -n "$window" ] && break
      sleep 0.1
    done
    [ -n "$window" ] || fail "no window on the screen$case"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + 450)) $((Y + 250)) key alt+F4
    for _ in $(seq 100); do kill -0 "$gui" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$gui" 2>/dev/null && fail "the window did not close$case"
    wait "$gui"
    rc=$?
    gui=
    [ $rc = 0 ] || fail "--gui exit code $rc$case"
    # The next import comes as to a prefix where nothing runs, as after a while.
    WINEPREFIX=$prefix timeout 30 wineserver -w
  done
done
echo "import_then_gui passed"
