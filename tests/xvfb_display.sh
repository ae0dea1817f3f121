# Sourced by the tests that need a display: their Xvfb, their copy of the X11 prefix, and waits
# for what they need on the screen, each with a deadline whose failure says what did not happen.
# The test defines fail MESSAGE (print, then exit 1 or count the failure) and sets work (its
# folder); xvfb, prefix and gui are what it started.

# Runs COMMAND until it succeeds; after SECONDS (whole), fails with WHAT (what did not happen),
# and what COMMAND last saw when it left that in wait_detail.
now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }
wait_until() {
  local seconds=$1 what=$2 deadline
  shift 2
  deadline=$(($(now_ms) + seconds * 1000))
  wait_detail=
  until "$@"; do
    [ "$(now_ms)" -lt $deadline ] || { fail "$what (within $seconds s)${wait_detail:+; $wait_detail}"; return 1; }
    sleep 0.05
  done
}

# An Xvfb of the test's own: it picks a display that nobody holds and writes its number, so runs
# side by side never meet on one. Sets xvfb to its process id and exports DISPLAY.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" </dev/null >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  wait_until 20 "Xvfb gave no display number" grep -q '^[0-9][0-9]*$' "$work/display"
  export DISPLAY=:$(cat "$work/display")
}

# A private copy of the X11 prefix at $prefix, where the test's Wine programs run
# (VOREL_WINEPREFIX); with "server", a wineserver of its own too, its background processes started
# with closed streams.
copy_x11_prefix() {
  [ -f "$here/build/wine-x11/.vorel-ready" ] || fail "no X11 prefix: run scripts/setup"
  cp -a "$here/build/wine-x11" "$prefix" || fail "cannot copy the X11 prefix"
  export VOREL_WINEPREFIX=$prefix
  [ "${1:-}" = server ] && "$here/scripts/wine-start" "$prefix"
  return 0
}

# The visible window titled TITLE, if there is one.
find_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
window_shown() { [ -n "$(find_window "$1")" ]; }
window_gone() { [ -z "$(find_window "$1")" ]; }
# Keys reach TITLE's program, which hands them to the window it has made active: TITLE is on the
# screen and the X input focus is on a window of that program (Wine gives it to a window it
# activates, though not always once a window is mapped: then it stays where it was), or the focus
# follows the pointer (PointerRoot, as X starts) and the pointer is on one. When a window of Wine's
# that had the focus goes, the focus falls back to the root and Wine takes the foreground away:
# keys are lost until a window of the program has been activated again.
window_pid() { xdotool getwindowpid "$1" 2>/dev/null; }
window_focused() {
  local window focus pointer pid
  window=$(find_window "$1")
  [ -n "$window" ] || { wait_detail="no such window"; return 1; }
  pid=$(window_pid "$window")
  focus=$(xdotool getwindowfocus 2>&1)
  [ "$focus" = "$window" ] && return 0
  [ -n "$pid" ] && [ "$(window_pid "$focus")" = "$pid" ] && return 0
  pointer=$(xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p')
  [[ $focus == *"focused window of 1."* ]] && [ -n "$pid" ] && [ "$(window_pid "$pointer")" = "$pid" ] && return 0
  wait_detail="window $window, focus ${focus//$'\n'/ } ($(xdotool getwindowname "$focus" 2>/dev/null)), pointer on $pointer"
  wait_detail+=" ($(xdotool getwindowname "$pointer" 2>/dev/null)); shown: $(xdotool search --onlyvisible --name . 2>/dev/null |
    while read -r w; do printf '%s "%s" ' "$w" "$(xdotool getwindowname "$w")"; done)"
  return 1
}
wait_window() { wait_until 20 "no window \"$1\" on the screen" window_shown "$1"; }
# At most SECONDS (10) until no window TITLE is on the screen.
wait_gone() { wait_until "${2:-10}" "the window \"$1\" is still on the screen" window_gone "$1"; }
wait_focus() { wait_until 20 "the window \"$1\" did not get the keyboard focus" window_focused "$1"; }

# MODIFIERS+KEY held as a person holds them: KEY goes down and up with MODIFIERS held, and they
# are let go only once COMMAND succeeds (at most 20 s, else WHAT did not happen). Whoever takes the
# key reads the modifiers' state when it handles it, so they must not be up before then.
press_held() {
  local modifiers=$1 key=$2 what=$3 modifier
  shift 3
  for modifier in ${modifiers//+/ }; do xdotool keydown "$modifier"; done
  xdotool key "$key"
  wait_until 20 "$what" "$@"
  for modifier in ${modifiers//+/ }; do xdotool keyup "$modifier"; done
}

# A screenshot FILE (import options after it) once the screen has stopped changing: two pictures
# in a row the same.
settled_shot() {
  local file=$1 previous=$work/previous-shot.png
  shift
  import -window root "$@" "$previous" || fail "no screenshot"
  settled() {
    import -window root "$@" "$file" || return 1
    [ "$(compare -metric AE "$previous" "$file" null: 2>&1)" = 0 ] && return 0
    cp "$file" "$previous"
    return 1
  }
  wait_until 20 "the screen did not settle for $file" settled "$@"
  echo "screenshot: $file"
}

# Only what the test started: its window ($gui), the wineserver of its own prefix ($prefix), its
# Xvfb ($xvfb); then its folder ($work) goes.
end_window_test() {
  [ -n "${gui:-}" ] && kill "$gui" 2>/dev/null
  [ -n "${prefix:-}" ] && [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
