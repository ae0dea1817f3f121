#!/usr/bin/env bash
# The host's window as a person uses it: Xvfb on a display of its own, a private copy of the X11
# prefix with its own wineserver, and xdotool for real keys and clicks. Imports the sample
# bindings, exports them and loads Vorel through the menu and its file dialogs, types commands,
# presses bound keys (also releasing Alt before the key), opens the menu with Alt and F10, binds F1
# in the Assign keys dialog, runs a selection set and a pick with the mouse, exits from the menu;
# then checks that bindings imported without the sandbox are there for the next window. Compares
# the transcript with the expected one and saves screenshots in BUILD/screenshots. Two parts, each
# with a display and a prefix copy of its own: that session, then the next window and the limits.
set -u
host=$1 build=$2
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
shots=$build/screenshots
mkdir -p "$shots"
window_test xdotool import
transcript=$work/transcript
failure_details() {
  import -window root "$shots/failure.png" 2>/dev/null && echo "screenshot: $shots/failure.png"
  echo "--- transcript:"; cat "$transcript" 2>/dev/null
  echo "--- standard output and error:"; cat "$work/out" 2>/dev/null; tail -20 "$work/err" 2>/dev/null
}

wine_run() { "$here/scripts/wine-env" "$@"; }
# No window manager runs under Xvfb, as scripts/host finds and tells the host: Wine draws the
# frames and captions itself.
export VOREL_WINDOW_MANAGER=none
sandboxes() {
  wine_run reg query 'HKCU\Software\VorelSandbox' </dev/null 2>/dev/null | grep -c 'VorelSandbox\\'
}
sandboxes_before=$(sandboxes)

windows_path() { echo "Z:${1//\//\\}"; }

# TEXT is in a transcript line after the lines already matched, which then count as matched up to
# that line: the lines must come in this order. Fails at once when the window closed without it
# (whether it still runs is asked before the transcript is read, which then holds all it wrote).
matched=0
in_transcript() {
  local n running=1
  child_running "$gui" || running=0
  n=$(tail -n +$((matched + 1)) "$transcript" 2>/dev/null | grep -nF -- "$1" | head -1 | cut -d: -f1)
  if [ -n "$n" ]; then matched=$((matched + n)); return 0; fi
  [ $running = 1 ] || fail "the window closed before \"$1\""
  return 1
}
expect() { wait_until $window_wait "no \"$1\" in the transcript" in_transcript "$1"; }
# The window follows the host within a moment: its title becomes TITLE.
titled() { [ "$(xdotool getwindowname "$(find_window 'Vorel stand-in host')" 2>/dev/null)" = "$1" ]; }
wait_title() { wait_until $window_wait "the window's title did not become \"$1\"" titled "$1"; }
ended() { ! child_running "$gui"; }
wait_exit() {
  wait_until $window_wait "the host did not exit" ended
  wait "$gui"
  rc=$?
  gui=
}
# A control of the dialog at X, Y (xdotool getwindowgeometry) by its place in the template
# (277 x 122 dialog units), inside the frame Wine draws.
dialog_click() {
  xdotool mousemove $((X + 3 + $1 * (WIDTH - 6) / 277)) $((Y + 22 + $2 * (HEIGHT - 25) / 122)) click 1
}
# Keys reach the window in the order they are pressed, menus opened by one key taking the next.
keys() { xdotool key "$@"; }
type_line() { xdotool type --delay 40 "$1"; xdotool key Return; }
# The host's window as it is on the screen, dialogs over it included.
shot() { settled_shot "$shots/$1" -crop "${frame_size}+${wx}+${wy}" +repage; }
# The person clicks the drawing before typing on, the pointer left there. After a dialog of the
# host's has gone, Wine activates the host again, but on a loaded machine the X focus is at times
# left on the root window (X refuses a focus change dated before the last one, and Wine dates it
# by the thread's last message); keys then go to the window under the pointer.
back_to_host() {
  xdotool mousemove $((wx + 450)) $((wy + 250)) click 1
  wait_focus "Vorel stand-in host"
}

if part person_session; then
step "the window, a script run in it, and the person going on from there"
printf 'new Drawing1\necho "--- the script ran; the window stays open"\n' >"$work/start.vsh"
wine_run "$host" --gui --sandbox --transcript "$transcript" --script "$work/start.vsh" \
  </dev/null >"$work/out" 2>"$work/err" &
gui=$!
expect "--- the script ran; the window stays open"
wait_window "Vorel stand-in host"
eval "$(xdotool getwindowgeometry --shell "$(find_window 'Vorel stand-in host')")"
wx=$X wy=$Y frame_size=${WIDTH}x$HEIGHT
wait_title "Drawing1 - Vorel stand-in host (scratch registry)"
# The pointer rests on the drawing: under Xvfb the keys go to the window under it.
back_to_host
# The pending input shows as it is typed, and Backspace takes back its last character
xdotool type --delay 40 snapx
shot window-start.png
xdotool key BackSpace Return
expect "Command: snap"
expect "snapmode = 1"

step "File > Import bindings..., Export bindings... and Module > Load..., each through its file dialog"
# Each import: the file, then the lines it prints, one a line; a line that draws a warning shows
# it in the window as --import shows it on standard error.
printf 'REGEDIT4\n[HKEY_CURRENT_USER\\Software\\VorelWindowWarn]\n"a"="x\\ty"\n' >"$work/warn.reg"
imports=(
  "$here/examples/bindings.reg" "Imported $(windows_path "$here/examples/bindings.reg"): 2 keys, 6 string values."
  "$work/warn.reg" "$(windows_path "$work/warn.reg"):3: warning: unknown escape \t: the backslash is dropped, as regedit drops it
Imported $(windows_path "$work/warn.reg"): 1 key, 1 string value."
)
for ((i = 0; i < ${#imports[@]}; i += 2)); do
  keys alt f i
  wait_focus "Import bindings"
  xdotool type --delay 20 "$(windows_path "${imports[i]}")"
  xdotool key Return
  wait_gone "Import bindings"
  while IFS= read -r line; do expect "$line"; done <<<"${imports[i + 1]}"
  back_to_host
done
# File > Export bindings...: its save dialog offers bindings.reg, replaced here by a path of ours
keys alt f e
wait_focus "Export bindings"
xdotool key End shift+Home
xdotool type --delay 20 "$(windows_path "$work/exported.reg")"
xdotool key Return
wait_gone "Export bindings"
expect "Exported HKEY_LOCAL_MACHINE\Software\Quintan to $(windows_path "$work/exported.reg")."
back_to_host
keys alt m l
wait_focus "Load module"
xdotool type --delay 20 Vorel.arx
xdotool key Return
wait_gone "Load module"
expect "Loading Vorel... done"
expect "Vorel.arx loaded."
back_to_host

step "bound keys"
# Ctrl+L, then Alt+S with Alt let go before S; the menu must not be left armed, so
# the command typed next reaches the command line.
# The filter reads the modifiers as the key goes down, so they are held until its command ran.
xdotool mousemove $((wx + 450)) $((wy + 250))
press_held ctrl l 'Ctrl+L ran nothing' in_transcript "Command: SNAP"
expect "snapmode = 0"
xdotool keydown alt keydown s
expect "Command: SELECT"
xdotool keyup alt keyup s
type_line ortho
expect "Command: ortho"
expect "orthomode = 1"

# Alt alone opens the menu bar: Drawing > New
keys alt d n
expect "Drawing2 opened."
type_line snap
expect "snapmode = 1"
xdotool key F2
expect "Command: ORTHO"
expect "orthomode = 1"

step "a selection set and a pick with the mouse"
# A selection set with the mouse: begins on a click, ends on the second; snap and ortho are off
# in between and come back
keys alt r s
xdotool mousemove $((wx + 250)) $((wy + 150)) click 1
expect "Selection set: snapmode = 0, orthomode = 0"
xdotool mousemove $((wx + 520)) $((wy + 330))
shot selection.png
xdotool click 1
expect "Selection set ended: snapmode = 1, orthomode = 1"
# A pick, ended with Escape
keys alt r p
xdotool mousemove $((wx + 300)) $((wy + 200)) click 1
expect "Pick: snapmode = 0, orthomode = 1"
xdotool key Escape
expect "Pick ended: snapmode = 1, orthomode = 1"

step "the menu bar from F10, left with Escape"
# F10 opens the menu bar too: Drawing > Switch > 1
keys F10 d s 1
expect "Drawing1 is the active drawing."
# Escape leaves the menu bar that Alt or F10 opened; typing goes on where it was
keys F10 Escape alt Escape
type_line snap
expect "Command: snap"
expect "snapmode = 1"

step "the Assign keys dialog"
# HOOKDEF from its bound key F3; F1 bound in the dialog to ORTHO
xdotool key F3
expect "Command: HOOKDEF"
wait_focus "Assign keys"
eval "$(xdotool getwindowgeometry --shell "$(find_window 'Assign keys')")"
dialog_click 62 62   # Next key typed
xdotool key F1
dialog_click 62 41   # the command edit
xdotool type --delay 40 "ORTHO "
dialog_click 37 82   # Assign
shot window-with-dialog.png
dialog_click 62 102  # Close
wait_gone "Assign keys" 1  # at once: within a second
shot window-after-close.png
back_to_host
xdotool key F1
expect "Command: ORTHO"
expect "orthomode = 0"
# No help window took the focus: typing still reaches the command line
type_line snap
expect "Command: snap"
expect "snapmode = 0"

step "a refused module, Module > Unload, Drawing > Close and File > Exit"
# A file that is no module for this host is refused with the reason; Module > Unload > 1 and
# Drawing > Close
keys alt m l
wait_focus "Load module"
xdotool type --delay 20 "$(windows_path "$build/fixtures/fixture_old_api.arx")"
xdotool key Return
wait_gone "Load module"
back_to_host
expect "Cannot load $(windows_path "$build/fixtures/fixture_old_api.arx"): reports API version"
keys alt m u 1
expect "Vorel.arx unloaded."
keys alt d c
expect "Drawing1 closed."
wait_title "Drawing2 - Vorel stand-in host (scratch registry)"

# File > Exit: the scratch registry goes
keys alt f x
wait_exit
[ "$rc" = 0 ] || fail "exit code $rc"
[ "$(sandboxes)" = "$sandboxes_before" ] || fail "the scratch registry was left behind"

step "the transcript and the export"
cat >"$work/expected" <<EOF
--- the script ran; the window stays open
Command: snap
snapmode = 1
Imported $(windows_path "$here/examples/bindings.reg"): 2 keys, 6 string values.
$(windows_path "$work/warn.reg"):3: warning: unknown escape \t: the backslash is dropped, as regedit drops it
Imported $(windows_path "$work/warn.reg"): 1 key, 1 string value.
Exported HKEY_LOCAL_MACHINE\Software\Quintan to $(windows_path "$work/exported.reg").
Loading Vorel... done
Pelrin context reactor added.
Vorel.arx loaded.
Command: SNAP
snapmode = 0
Command: SELECT
snapmode = 0, orthomode = 0
Command: ortho
orthomode = 1
Pelrin context reactor added.
Drawing2 opened.
Command: snap
snapmode = 1
Command: ORTHO
orthomode = 1
Selection set: snapmode = 0, orthomode = 0
Selection set ended: snapmode = 1, orthomode = 1
Pick: snapmode = 0, orthomode = 1
Pick ended: snapmode = 1, orthomode = 1
Drawing1 is the active drawing.
Command: snap
snapmode = 1
Command: HOOKDEF
Command: ORTHO
orthomode = 0
Command: snap
snapmode = 0
Cannot load $(windows_path "$build/fixtures/fixture_old_api.arx"): reports API version 14; this host takes version 15
Pelrin context reactor removed.
Pelrin context reactor removed.
Unloading Vorel... done
Vorel.arx unloaded.
Drawing1 closed.
EOF
diff -u "$work/expected" "$transcript" || fail "the transcript differs"
# The export holds the loader's and the editor's keys as the sample file gave them, as regedit writes them.
printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' '[HKEY_LOCAL_MACHINE\Software\Quintan]' '' \
  '[HKEY_LOCAL_MACHINE\Software\Quintan\Vorel]' '' '[HKEY_LOCAL_MACHINE\Software\Quintan\Vorel2000]' \
  '"ALT+P"="PICK "' '"ALT+S"="SELECT "' '"CTRL+ALT+U"="UNHOOK "' '"CTRL+L"="SNAP "' '"F2"="ORTHO "' \
  '"F3"="HOOKDEF "' '' | iconv -f UTF-8 -t UTF-16LE | { printf '\377\376'; cat; } >"$work/expected.reg"
cmp -s "$work/expected.reg" "$work/exported.reg" || fail "File > Export bindings... wrote $(od -c "$work/exported.reg" | head -20)"

fi

if part next_window_and_limits; then
step "without the sandbox: --import writes the prefix's registry, and the next window has the bindings"
out=$(wine_run "$host" --import "$here/examples/bindings.reg" </dev/null 2>&1)
[ "$out" = "Imported $here/examples/bindings.reg: 2 keys, 6 string values." ] || fail "--import said \"$out\""
wine_run "$host" --import "$here/examples/bindings.reg" --sandbox </dev/null >/dev/null 2>&1
[ $? = 2 ] || fail "--import took --sandbox"
printf 'new D1\nload Vorel.arx\npress ctrl+l\necho "--- bound from the registry"\ncommand HOOKDEF\n' >"$work/again.vsh"
matched=0
transcript=$work/transcript-again
wine_run "$host" --gui --transcript "$transcript" --script "$work/again.vsh" </dev/null >"$work/out" 2>"$work/err" &
gui=$!
expect "Command: SNAP"
expect "snapmode = 1"
expect "--- bound from the registry"
wait_title "D1 - Vorel stand-in host"
# The dialog the script opened last stays open for the person
wait_focus "Assign keys"
eval "$(xdotool getwindowgeometry --shell "$(find_window 'Assign keys')")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + 10))
xdotool key Escape
wait_gone "Assign keys" 1
# Alt+F4 closes the window, as everywhere
eval "$(xdotool getwindowgeometry --shell "$(find_window 'Vorel stand-in host')")"
xdotool mousemove $((X + 450)) $((Y + 250))
wait_focus "Vorel stand-in host"
press_held alt F4 'Alt+F4 did not close the window' ended
wait_exit
[ "$rc" = 0 ] || fail "exit code $rc after Alt+F4"

step "a script error and a time limit in the window, and --transcript headless"
# A script error in the window ends the program as it does headless
printf 'new A\nactivate Nowhere\n' >"$work/wrong.vsh"
(cd "$work" && wine_run "$host" --gui --sandbox --script wrong.vsh </dev/null >"$work/out" 2>"$work/err")
rc=$?
[ "$rc" = 2 ] || fail "exit code $rc for a script error"
grep -qx 'wrong.vsh:2: activate: no drawing named Nowhere' "$work/err" || fail "no error line"
# --timeout holds in the window as headless: a window nobody closes ends at the limit, exit code 3.
(cd "$work" && timeout 60 "$here/scripts/wine-env" "$host" --gui --sandbox --timeout 3 </dev/null >"$work/out" 2>"$work/err")
rc=$?
[ "$rc" = 3 ] || fail "exit code $rc for a window left open past --timeout 3 (124: still open after 60 s)"
grep -q 'did not finish within 3 s' "$work/err" || fail "no line for the time limit in the window"

# Headless, --transcript writes the transcript to the file as well as to standard output
out=$(printf 'echo "to both"\n' | VOREL_WINEPREFIX= "$here/scripts/wine-env" "$host" --sandbox \
  --transcript "$work/headless" --script - 2>&1)
[ "$out" = "to both" ] && [ "$(cat "$work/headless")" = "to both" ] || fail "headless --transcript: \"$out\""

fi
finish_checks "window_host passed"
