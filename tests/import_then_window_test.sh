#!/usr/bin/env bash
# scripts/host --import followed at once by scripts/host --gui, five times over, with the import
# made without a display and with one: each window opens and has the imported bindings. Each try
# runs in a private copy of the X11 prefix (its registry is the test's alone), on an Xvfb display
# of the test's own. The five tries are parts of their own, run side by side.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# No wineserver of the test's own: each import is the first program in its prefix, and starts
# Wine's session there.
window_test no-server xdotool xwininfo
failure_details() {
  echo "--- transcript:"; cat "$work/transcript" 2>/dev/null
  echo "--- standard output and error:"; cat "$work/out" "$work/err" 2>/dev/null
  echo "--- what still runs in the try's prefix (pid, seconds, output, error, command):"
  processes_with "WINEPREFIX=$prefix"
}
# The bindings the window uses are taken away at its end, so each window shows what the import
# just before it wrote.
cat >"$work/show.vsh" <<'SCRIPT'
new D1
load Vorel.arx
press ctrl+l
reg delete HKLM\Software\Quintan\Vorel2000
echo "--- bound from the import"
SCRIPT

# The window's script ran to its end; fails at once when the window ended first.
script_ended() {
  grep -qx -- "--- bound from the import" "$work/transcript" 2>/dev/null && return 0
  child_running "$gui" && return 1
  wait "$gui"
  fail "--gui ended with exit code $?$case"
}
ended() { ! child_running "$gui"; }

tries=0
for try in 1 2 3 4 5; do
  part "try_$try" || continue
  # The import without a display, then with one.
  for import_display in "" "$DISPLAY"; do
    case=" (try $try, import with DISPLAY=${import_display:-nothing})"
    step "--import, then --gui$case"
    # Each try has a prefix of its own where nothing has run yet, as a person's after a while. The
    # session of the try before may still be winding down in its prefix (a process it started
    # late can even start a wineserver there anew), and it stays out of this try's way.
    if [ $((tries += 1)) -gt 1 ]; then
      prefix=$work/prefix-$tries
      scratch_prefix "$here/build/wine-x11" "$prefix"
      export VOREL_WINEPREFIX=$prefix
    fi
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
    wait_until $window_wait "the window's script did not end$case" script_ended
    grep -qx "Command: SNAP" "$work/transcript" || fail "the window has no bindings$case"
    wait_window "D1 - Vorel stand-in host"
    window=$(find_window "D1 - Vorel stand-in host")
    # No window manager runs on the test's display, and scripts/host tells the host so: Wine draws
    # the frame itself (in X's words the window is override-redirect), from the first window in a
    # prefix on. Left to a manager, it would have no frame, and would take 2 s to go at its end.
    xwininfo -id "$window" | grep -q "Override Redirect State: yes" ||
      fail "the window was left to a window manager that is not there$case"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # A click in the drawing as a person makes it: the window is then active and holds the focus.
    xdotool mousemove $((X + 450)) $((Y + 250)) click 1
    wait_focus "D1 - Vorel stand-in host"
    press_held alt F4 "the window did not close$case" ended
    wait "$gui"
    rc=$?
    gui=
    [ $rc = 0 ] || fail "--gui exit code $rc$case"
    # The session the window left (its wineserver, explorer, services) ends now, not at exit.
    end_wine "$prefix"
  done
done
finish_checks "import_then_window passed"
