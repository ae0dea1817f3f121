# Sourced by the test scripts: failures and checks, the one exit handler and the work folder, step
# lines, waits with a deadline, scratch Wine prefixes, and the window tests' Xvfb, X11 prefix and
# screen. Sets here, the repository's top folder, and headless_prefix.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The null-driver prefix the run gave this test (scripts/test deals out a few copies of
# build/wine-null), kept when the test goes on in a prefix of its own.
headless_prefix=${VOREL_WINEPREFIX:-$here/build/wine-null}

# ---- failures and checks

# fail MESSAGE: the test fails and ends here, with "FAIL: MESSAGE" and then what the test's own
# failure_details prints (when it has one) on standard error, and exit code 1.
fail() {
  echo "FAIL: $*" >&2
  if declare -F failure_details >/dev/null; then failure_details >&2; fi
  exit 1
}

# note_failure MESSAGE: a failure the test goes on after, so that one run reports every one:
# "FAIL: MESSAGE" on standard error; finish_checks ends the test with them.
failures=0
note_failure() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# check DESCRIPTION ACTUAL EXPECTED: a failure noted, with both texts, when they differ.
check() {
  [ "$2" = "$3" ] && return 0
  note_failure "$1"
  printf '  got:      %s\n  expected: %s\n' "$(shown "$2")" "$(shown "$3")" >&2
}
# TEXT quoted as the shell reads it back; past 2000 characters, its start and its length.
shown() {
  local text=$1
  [ ${#text} -gt 2000 ] && text="${text:0:2000}... (${#1} characters)"
  printf '%q' "$text"
}

# finish_checks MESSAGE: ends the test, with MESSAGE when no failure was noted, else exit code 1.
finish_checks() {
  [ -z "$test_part" ] || [ -n "$test_part_ran" ] || fail "the test has no part named \"$test_part\""
  [ "$failures" = 0 ] && echo "$1"
  exit $((failures > 0))
}

# require_tools TOOL...: each is on the PATH, or the test cannot run.
require_tools() {
  local tool
  for tool; do command -v "$tool" >/dev/null || fail "$tool is not installed"; done
}

# ---- parts of a long test

# part NAME: whether the test runs its part NAME now. The long tests' parts run side by side,
# each a CTest entry of its own given its name in VOREL_TEST_PART (tests/CMakeLists.txt); with
# none, the test runs every part. It is read once, so a test this one runs runs whole.
test_part=${VOREL_TEST_PART:-} test_part_ran=
unset VOREL_TEST_PART
part() {
  [ -z "$test_part" ] && return 0
  [ "$test_part" = "$1" ] || return 1
  test_part_ran=1
}

# ---- the exit handler and the work folder

# at_exit COMMAND [ARGUMENT...]: runs when the script exits, however it exits, the command given
# last first. run_exit_actions is the script's one EXIT handler: a test never sets its own.
exit_actions=()
at_exit() { exit_actions+=("$(printf '%q ' "$@")"); }
run_exit_actions() {
  local status=$? i
  set +e
  for ((i = ${#exit_actions[@]} - 1; i >= 0; i--)); do eval "${exit_actions[i]}"; done
  exit "$status"
}
trap run_exit_actions EXIT

# Twenty seconds before its time limit (VOREL_TEST_TIME_LIMIT, which CTest sets) a test lists the
# processes it started that still run, with their standard output and error, so that a time-out
# shows what the test waited on, such as a process holding the pipe of an output it reads.
export VOREL_TEST_RUN="$$-$(basename "$0" .sh)"
report_processes() {
  echo "--- near the time limit, this test's processes (pid, seconds, output, error, command):"
  processes_with "VOREL_TEST_RUN=$VOREL_TEST_RUN"
} >&2
# processes_with VARIABLE=VALUE: a line for each process but this shell whose environment holds
# that: its pid, seconds running, standard output and error, and command.
processes_with() {
  local pid command
  for pid in $(grep -lzxF "$1" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3); do
    command=$({ tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | cut -c1-160)
    [ "$pid" != "$BASHPID" ] && [ -n "$command" ] || continue
    echo "  $pid $(ps -o etimes= -p "$pid" | tr -d ' ') $(readlink "/proc/$pid/fd/1") $(readlink "/proc/$pid/fd/2") $command"
  done 2>/dev/null
}
# The reporter is no child of the test's shell, which may wait for all its children at its end.
if [ "${VOREL_TEST_TIME_LIMIT:-0}" -gt 20 ]; then
  deadline_reporter=$( (trap 'kill $timer 2>/dev/null; exit 0' TERM
                        sleep $((VOREL_TEST_TIME_LIMIT - 20)) </dev/null >/dev/null 2>&1 &
                        timer=$!
                        wait $timer && report_processes) </dev/null >/dev/null &
                      echo $!)
  same_command() { [ "$(tr '\0' ' ' <"/proc/$1/cmdline")" = "$(tr '\0' ' ' <"/proc/$$/cmdline")" ]; } 2>/dev/null
  end_deadline_reporter() { ! same_command "$deadline_reporter" || kill "$deadline_reporter" 2>/dev/null; }
  at_exit end_deadline_reporter
fi

# work_folder [PARENT]: work is a new folder named after the test, in PARENT (else the system's
# temporary folder), removed with all it holds at exit, after everything else there is to end.
# A folder that gets a copy of a prefix is made beside the prefix: the copy links its files.
work_folder() {
  work=$(mktemp -d "${1:-${TMPDIR:-/tmp}}/$(basename "$0" .sh).XXXXXX")
  at_exit rm -rf "$work"
}

# step WHAT: a line saying what the test does next and the seconds since it started, so that its
# output shows how far it came and where the time went.
now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }
started_ms=$(now_ms)
step() {
  local ms=$(($(now_ms) - started_ms))
  printf -- '--- %d.%d s: %s\n' $((ms / 1000)) $((ms % 1000 / 100)) "$*"
}

# wait_until SECONDS WHAT COMMAND...: runs COMMAND until it succeeds; after SECONDS (whole), fails
# with WHAT (what did not happen) and what COMMAND last saw when it left that in wait_detail.
wait_until() {
  local seconds=$1 what=$2 deadline
  shift 2
  deadline=$(($(now_ms) + seconds * 1000))
  wait_detail=
  until "$@"; do
    [ "$(now_ms)" -lt $deadline ] || fail "$what (within $seconds s)${wait_detail:+; $wait_detail}"
    sleep 0.05
  done
}

# watch_progress SECONDS FILE PID: waits until the process PID ends. When FILE, where it writes
# as it goes, has not grown for SECONDS, the process is hung however long it has run so far: it
# is ended, and the status is 1. On a loaded machine a long run takes far longer than on an idle
# one while still making progress, so a total time would say nothing.
watch_progress() {
  local limit=$1 file=$2 pid=$3 size=-1 now deadline
  while child_running "$pid"; do
    now=$(stat -c %s "$file" 2>/dev/null || echo 0)
    [ "$now" = "$size" ] || { size=$now; deadline=$((SECONDS + limit)); }
    if [ $SECONDS -ge $deadline ]; then
      kill -9 "$pid" 2>/dev/null
      return 1
    fi
    sleep 0.5
  done
}

# ---- the host program

# host ARGUMENT...: the built host program, in the prefix scripts/wine-env picks; fixture_host: the
# tests' copy of it, beside the fixture modules it loads by bare name; typed: scripts/host as people
# type it, in the tests' headless prefix, ended after 60 s. A run of host or fixture_host that has
# not ended after two minutes is hung: it is ended with exit code 124 (137 when it took a KILL)
# and says so on its standard error, so that the check it feeds fails there and names it, not the
# test's time limit later.
limited_host() {
  local rc
  timeout -k 10 120 "$here/scripts/wine-env" "$@"
  rc=$?
  [ $rc != 124 ] && [ $rc != 137 ] || echo "(hung: $(basename "$1") ${*:2} was still running after 120 s)" >&2
  return $rc
}
host() { limited_host "$here/build/bin/vhost.exe" "$@"; }
fixture_host() { limited_host "$here/build/fixtures/vhost.exe" "$@"; }
typed() { (cd "$here" && VOREL_WINEPREFIX=$headless_prefix timeout 60 scripts/host "$@"); }

# ---- Wine prefixes of the test's own

# scratch_prefix SOURCE COPY: COPY is a scratch copy of the Wine prefix SOURCE; whatever Wine runs
# there (its wineserver and every process of it) ends at exit.
scratch_prefix() {
  "$here/scripts/copy-prefix" "$1" "$2" || fail "cannot copy the Wine prefix $1"
  at_exit end_wine "$2"
}
end_wine() { "$here/scripts/wine-stop" "$1"; }
# start_wine PREFIX: a wineserver for a scratch prefix and its background processes, started with
# closed streams. It outlasts the gaps between a test's programs, and ends a minute after the last:
# a test ended by its time limit runs no exit handler, and leaves nothing running for long.
start_wine() { "$here/scripts/wine-start" "$1" -p60; }

# own_wine SOURCE [no-server]: the test's Wine programs (through scripts/wine-env) run in prefix,
# a scratch copy of the prefix SOURCE in the work folder, and with a wineserver of their own
# started there (its background processes with closed streams, so none holds the test's output),
# unless no-server: then the first program starts Wine's session there.
own_wine() {
  prefix=$work/prefix
  scratch_prefix "$1" "$prefix"
  export VOREL_WINEPREFIX=$prefix
  [ "${2:-}" = no-server ] || start_wine "$prefix"
}

# ---- the window tests: an Xvfb, a copy of the X11 prefix, and the screen

# window_test [no-server] TOOL...: what a window test starts with: the tools it needs beside Xvfb,
# its work folder, an Xvfb of its own (its display exported), and its own copy of the X11 prefix
# (own_wine). At exit its window program ($gui) ends first, then its Wine, then the Xvfb.
window_test() {
  local server=
  [ "${1:-}" = no-server ] && { server=no-server; shift; }
  require_tools Xvfb "$@"
  [ -f "$here/build/wine-x11/.vorel-ready" ] || fail "no X11 prefix: run scripts/setup"
  work_folder "$here/build"
  at_exit wait
  start_xvfb
  own_wine "$here/build/wine-x11" $server
  gui=
  at_exit stop_gui
}
stop_gui() { [ -z "${gui:-}" ] || stop_process "$gui"; }
# child_running PID: PID is still a running child of this script. A child that has ended is reaped
# at once, and on a busy machine its number soon goes to another process, another test's maybe:
# a test probes and ends only its own children, never a number alone.
child_running() { [ "$(ps -o ppid= -p "$1" 2>/dev/null | tr -d ' ')" = "$$" ]; }
# stop_process PID [SIGNAL]: ends PID (TERM, or SIGNAL) if it is still a running child.
stop_process() { ! child_running "$1" || kill -"${2:-TERM}" "$1" 2>/dev/null; }

# How long a window test waits for what it needs (a display, a window shown or focused, a line
# printed): on a machine at several times its cores' load each takes seconds, the focus most.
window_wait=60

# An Xvfb of the test's own: it picks a display that nobody holds and writes its number, so runs
# side by side never meet on one. Exports DISPLAY; the Xvfb ends at exit. Its keys do not repeat
# (-r): a test holds a key down until what it waits for has happened, seconds on a loaded machine,
# and each repeat would be one more key press.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -r 3>"$work/display" </dev/null >"$work/xvfb.log" 2>&1 &
  at_exit stop_process $!
  wait_until $window_wait "Xvfb gave no display number" grep -q '^[0-9][0-9]*$' "$work/display"
  export DISPLAY=:$(cat "$work/display")
}

# The visible window titled TITLE, if there is one.
find_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
window_shown() { [ -n "$(find_window "$1")" ]; }
window_gone() { [ -z "$(find_window "$1")" ]; }
# Keys reach TITLE's program, which hands them to the window it has made active: TITLE is on the
# screen and the X input focus is on a window of that program (Wine gives it to a window it
# activates, though not always once a window is mapped: then it stays where it was), or the focus
# follows the pointer (PointerRoot, as X starts) or is on the root window (where Wine's focus change
# after a dialog can leave it on a loaded machine), and the pointer is on one: X then gives keys to
# the window under the pointer. When a window of Wine's
# that had the focus goes, the focus falls back to the root and Wine takes the foreground away:
# keys are lost until a window of the program has been activated again.
window_pid() { xdotool getwindowpid "$1" 2>/dev/null; }
root_window() { echo $(($(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p'))); }
window_focused() {
  local window focus pointer pid
  window=$(find_window "$1")
  [ -n "$window" ] || { wait_detail="no such window"; return 1; }
  pid=$(window_pid "$window")
  focus=$(xdotool getwindowfocus 2>&1)
  [ "$focus" = "$window" ] && return 0
  [ -n "$pid" ] && [ "$(window_pid "$focus")" = "$pid" ] && return 0
  pointer=$(xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p')
  [[ $focus == *"focused window of 1."* || $focus = "$(root_window)" ]] && [ -n "$pid" ] &&
    [ "$(window_pid "$pointer")" = "$pid" ] && return 0
  wait_detail="window $window, focus ${focus//$'\n'/ } ($(xdotool getwindowname "$focus" 2>/dev/null)), pointer on $pointer"
  wait_detail+=" ($(xdotool getwindowname "$pointer" 2>/dev/null)); shown: $(xdotool search --onlyvisible --name . 2>/dev/null |
    while read -r w; do printf '%s "%s" ' "$w" "$(xdotool getwindowname "$w")"; done)"
  return 1
}
wait_window() { wait_until $window_wait "no window \"$1\" on the screen" window_shown "$1"; }
# At most SECONDS (10) until no window TITLE is on the screen.
wait_gone() { wait_until "${2:-10}" "the window \"$1\" is still on the screen" window_gone "$1"; }
wait_focus() { wait_until $window_wait "the window \"$1\" did not get the keyboard focus" window_focused "$1"; }

# MODIFIERS+KEY held as a person holds them: KEY goes down and up with MODIFIERS held, and they
# are let go only once COMMAND succeeds (at most $window_wait s, else WHAT did not happen). Whoever takes the
# key reads the modifiers' state when it handles it, so they must not be up before then.
press_held() {
  local modifiers=$1 key=$2 what=$3 modifier
  shift 3
  for modifier in ${modifiers//+/ }; do xdotool keydown "$modifier"; done
  xdotool key "$key"
  wait_until $window_wait "$what" "$@"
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
    local changed
    changed=$(compare -metric AE "$previous" "$file" null: 2>&1)
    [ "$changed" = 0 ] && return 0
    wait_detail="the last two screenshots differ in $changed pixels"
    cp "$file" "$previous"
    return 1
  }
  # On a loaded machine a screenshot takes seconds, and the screen's last repaints come late.
  wait_until 60 "the screen did not settle for $file" settled "$@"
  echo "screenshot: $file"
}
