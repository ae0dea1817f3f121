#!/usr/bin/env bash
# The Assign keys dialog in a real X window: Xvfb on a display of its own, Wine's X11 driver,
# real keystrokes and clicks from xdotool. Captures a chord, assigns a command, checks the
# dialog's fonts and size, saves BUILD/window_dialog.png, checks that Close takes the dialog off the
# screen at once (BUILD/window_dialog_closed.png), then uses the binding in the host. Runs in a
# private copy of the X11 prefix on an Xvfb display of its own.
set -u
program=$1 build=$2
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
window_test xdotool import
failure_details() { echo "--- program output:"; cat "$work/out"; echo "--- stderr:"; tail -20 "$work/err"; }
: >"$work/out"

step "the dialog opens"
"$here/scripts/wine-env" "$program" >"$work/out" 2>"$work/err" &
gui=$!

# The program has printed a line containing TEXT; fails at once when it ended without it.
# Whether the program still runs is asked first: a line it prints just before it ends is then in
# the file when it is read.
printed() {
  local running=1
  child_running "$gui" || running=0
  grep -qF -- "$1" "$work/out" && return 0
  [ $running = 1 ] || fail "the program ended without printing \"$1\""
  return 1
}
wait_for() { wait_until "${2:-20}" "no \"$1\"" printed "$1"; }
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

step "a chord captured and a command assigned"
click 1027
wait_for 'next=0 assign=0'
# The dialog takes the keys once it has the focus; Ctrl is held until the chord is captured.
wait_focus "Assign keys"
press_held ctrl b 'no key="CTRL+B" captured' printed 'key="CTRL+B" command="" next=1 assign=1'
click 3100
xdotool type "circle "
wait_for 'command="circle "'
click 1030
wait_for 'key="CTRL+B" command="circle " next=1 assign=0 delete=0 rows=1 selected=0'
wait_for "$(printf 'row 0 CTRL+B\t"circle "')"
eval "$(xdotool getwindowgeometry --shell "$(find_window 'Assign keys')")"
dialog_area=${WIDTH}x$HEIGHT+$X+$Y
settled_shot "$build/window_dialog.png"

step "Close, then the bound key in the host"
# Close takes the dialog off the screen at once: within a second no window of it is mapped, and
# where it was the screen shows something else.
click 2
wait_gone "Assign keys" 1
import -window root "$build/window_dialog_closed.png" || fail "no screenshot"
echo "screenshot: $build/window_dialog_closed.png"
changed=$(compare -metric AE -crop "$dialog_area" "$build/window_dialog.png" "$build/window_dialog_closed.png" null: 2>&1)
[ "${changed%% *}" -gt $((WIDTH * HEIGHT / 4)) ] 2>/dev/null ||
  fail "the dialog's area still shows the dialog after Close ($changed of $((WIDTH * HEIGHT)) pixels changed)"
wait_for "dialog closed, host window active"
wait_for 'editor key CTRL+B = "circle "'
# Back in the drawing window, as the user clicks there, the bound key runs its command.
xdotool mousemove 600 400 click 1
wait_focus "Vorel stand-in host"
press_held ctrl b 'the bound key ran nothing' printed 'Unknown command "circle".'
wait_for finished
wait "$gui"
rc=$?
gui=
[ $rc -eq 0 ] || fail "exit code $rc"
grep -qF "Command: circle" "$work/out" || fail "the command did not run"
echo "window_dialog passed"
