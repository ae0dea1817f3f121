#!/usr/bin/env bash
# The Assign keys dialog in a real X window: Xvfb on a display of its own, Wine's X11 driver,
# real keystrokes and clicks from xdotool. Captures a chord, assigns a command, checks the
# dialog's fonts and size, saves BUILD/xvfb_dialog.png, checks that Close takes the dialog off the
# screen at once (BUILD/xvfb_dialog_closed.png), then uses the binding in the host.
set -u
program=$1 build=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
for tool in Xvfb xdotool import; do
  command -v $tool >/dev/null || { echo "$tool is not installed"; exit 1; }
done

work=$(mktemp -d)
xvfb= server= host=
cleanup() {
  # Only what this script started, by process id. Our wineserver ends by itself once the
  # program is gone, and takes Wine's helper processes (explorer, services) with it; the
  # display goes last, so none of them is left without it.
  [ -n "$host" ] && kill "$host" 2>/dev/null
  if [ -n "$server" ]; then
    for _ in $(seq 100); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
    kill "$server" 2>/dev/null
  fi
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- program output:"; cat "$work/out"; echo "--- stderr:"; tail -20 "$work/err"; exit 1; }

source "$here/tests/xvfb_display.sh"
start_xvfb "$work"
export VOREL_WINE_DISPLAY=x11
unset VOREL_WINEPREFIX  # the run needs the X11 prefix, whichever null-driver copy the caller uses

# A wineserver for the X11 prefix: ours, lingering 3 s after its last program, unless one runs
# already, which then stays as it was.
WINEPREFIX="$here/build/wine-x11" wineserver -f -p3 </dev/null >/dev/null 2>&1 &
server=$!
sleep 0.5
kill -0 "$server" 2>/dev/null || server=

: >"$work/out"
"$here/scripts/wine-env" "$program" >"$work/out" 2>"$work/err" &
host=$!

# Waits until the program has printed a line containing TEXT.
wait_for() {
  local text=$1 seconds=${2:-20}
  for _ in $(seq $((seconds * 10))); do
    grep -qF -- "$text" "$work/out" && return 0
    kill -0 "$host" 2>/dev/null || break
    sleep 0.1
  done
  grep -qF -- "$text" "$work/out" || fail "no \"$text\""
}
at() { sed -n "s/^control $1 at \([0-9]*\) \([0-9]*\)$/\1 \2/p" "$work/out"; }
click() { xdotool mousemove $(at "$1") click 1; }

wait_for "dialog open" 90
# Wine's own fonts are there and used: Marlett for the caption buttons, the template's MS Sans
# Serif for the text, which then fits its controls.
grep -qx 'font Marlett is Marlett' "$work/out" || fail "no Marlett for the caption buttons"
grep -qx 'font MS Sans Serif is MS Sans Serif' "$work/out" || fail "no MS Sans Serif for the dialog"
grep '^label ' "$work/out" && fail "text cut in the dialog"
size=$(grep '^client ' "$work/out")
[[ $size =~ ^client\ ([0-9]+x[0-9]+),\ 277x122\ dialog\ units\ are\ ([0-9]+x[0-9]+)$ ]] || fail "no size line"
[ "${BASH_REMATCH[1]}" = "${BASH_REMATCH[2]}" ] || fail "client area ${BASH_REMATCH[1]}, template ${BASH_REMATCH[2]}"
echo "$size"

click 1027
wait_for 'next=0 assign=0'
# The pointer rests on the dialog, which takes the keys.
xdotool key ctrl+b
wait_for 'key="CTRL+B" command="" next=1 assign=1'
click 3100
xdotool type "circle "
wait_for 'command="circle "'
click 1030
wait_for 'key="CTRL+B" command="circle " next=1 assign=0 delete=0 rows=1 selected=0'
wait_for "$(printf 'row 0 CTRL+B\t"circle "')"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --name 'Assign keys' | head -1)")"
dialog_area=${WIDTH}x$HEIGHT+$X+$Y
import -window root "$build/xvfb_dialog.png" || fail "no screenshot"
echo "screenshot: $build/xvfb_dialog.png"

# Close takes the dialog off the screen at once: within a second no window of it is mapped, and
# where it was the screen shows something else.
click 2
for _ in $(seq 10); do
  [ -z "$(xdotool search --onlyvisible --name 'Assign keys')" ] && break
  sleep 0.1
done
import -window root "$build/xvfb_dialog_closed.png" || fail "no screenshot"
echo "screenshot: $build/xvfb_dialog_closed.png"
[ -z "$(xdotool search --onlyvisible --name 'Assign keys')" ] || fail "the dialog is still mapped a second after Close"
changed=$(compare -metric AE -crop "$dialog_area" "$build/xvfb_dialog.png" "$build/xvfb_dialog_closed.png" null: 2>&1)
[ "${changed%% *}" -gt $((WIDTH * HEIGHT / 4)) ] 2>/dev/null ||
  fail "the dialog's area still shows the dialog after Close ($changed of $((WIDTH * HEIGHT)) pixels changed)"
wait_for "dialog closed, host window active"
wait_for 'editor key CTRL+B = "circle "'
# Back in the drawing window, as the user clicks there, the bound key runs its command.
xdotool mousemove 600 400 click 1 sleep 0.3 key ctrl+b
wait_for 'Unknown command "circle".'
wait_for finished
wait "$host"
rc=$?
host=
[ $rc -eq 0 ] || fail "exit code $rc"
grep -qF "Command: circle" "$work/out" || fail "the command did not run"
echo "dialog_xvfb passed"
