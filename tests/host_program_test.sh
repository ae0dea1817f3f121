#!/usr/bin/env bash
# The host program as a whole: scripts from standard input, bare "\n" line ends, the registry
# sandbox (a second session sees nothing of the first, and nothing is left behind), the timeout
# and its range, the time limit over reading a stream and over --import, NUL bytes refused in
# names and text, control bytes escaped in error lines; its command line through scripts/host
# (help, version, --opt=value, missing values, errors named by the name typed, files that cannot
# be read or written and why); the program's folder holds no test module.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
host() { "$here/scripts/wine-env" "$here/build/bin/vhost.exe" "$@"; }
# The tests' modules sit beside the tests' copy of the host.
fixture_host() { "$here/scripts/wine-env" "$here/build/fixtures/vhost.exe" "$@"; }
# scripts/host as people type it, in the tests' headless prefix.
typed() { (cd "$here" && VOREL_WINEPREFIX="$here/build/wine-null" timeout 60 scripts/host "$@"); }
work_folder

# An import from a stream that never ends (a FIFO this shell holds open and never writes) runs
# into the default limit of 30 s: it starts first and is checked near the end, the checks between
# running meanwhile.
mkfifo "$work/fifo"
exec 7<>"$work/fifo"
close_fifo() { exec 7>&-; }
at_exit close_fifo
(cd "$here" && VOREL_WINEPREFIX="$here/build/wine-null" timeout 90 scripts/host --import "$work/fifo" \
   >"$work/default.out" 2>"$work/default.err"; echo $? >"$work/default.rc") &
default_import=$!

out=$(printf 'new A\ncommand snap\n' | host --sandbox --script - | od -An -c | tr -s ' ' | tr -d '\n')
check "script from standard input, lines end in \\n alone" "$out" " C o m m a n d : s n a p \n s n a p m o d e = 1 \n"

# Both roots a script names are the sandbox's; the sandboxes themselves are out of its reach. What
# a faulty sandbox left in the prefix's registry in an earlier run goes first.
for key in 'HKLM\Software\VorelSandboxProbe' 'HKCU\Software\VorelSandboxProbe'; do
  printf 'reg delete %s\n' "$key" | host --script -
  printf 'reg set %s written "by the first session"\nreg list %s\n' "$key" "$key" | host --sandbox --script - >/dev/null
  out=$(printf 'reg list %s\n' "$key" | host --sandbox --script -)
  check "a second sandboxed session sees none of the first one's writes (${key%%\\*})" "$out" "(no key)"
  out=$(printf 'reg list %s\n' "$key" | host --script -)
  check "the prefix's registry holds none of them (${key%%\\*})" "$out" "(no key)"
done
out=$(printf 'reg list HKCU\\Software\\VorelSandbox\n' | host --sandbox --script -)
check "a sandboxed session cannot reach the sandboxes" "$out" "(no key)"
out=$(printf 'reg list HKCU\\Software\\VorelSandbox\n' | host --script -)
check "sandboxes are deleted at exit" "$out" ""

start=$SECONDS
out=$(printf 'new A\nload fixture.arx\ncommand FXHANG\necho never\n' | fixture_host --sandbox --timeout 2 --script - 2>/dev/null)
rc=$?
check "a hanging session ends with exit code 3" "$rc" "3"
check "nothing after the hang runs" "$(echo "$out" | grep -c never)" "0"
[ $((SECONDS - start)) -lt 20 ] || note_failure "the timeout did not end the session"

out=$(host --frobnicate 2>&1); rc=$?
check "unknown program argument" "$rc:$out" "2:vhost: unknown option \"--frobnicate\""$'\n'"Try 'vhost --help'."


# A refused import: exit code 4, FILE:LINE: message, and nothing written, not even the key before the wrong line.
# The import writes the prefix's own registry (--import takes no sandbox): what a faulty import
# left there in an earlier run goes before this one, and what it leaves now goes after the check.
probe='HKLM\Software\VorelRefusedProbe'
remove_probe() { printf 'reg delete %s\n' "$probe" | host --script - >/dev/null 2>&1; }
remove_probe
at_exit remove_probe
bad=$(mktemp "$here/build/refused-XXXXXX.reg")
at_exit rm -f "$bad"
printf 'REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\VorelRefusedProbe]\n"a"="1"\n[HKEY_LOCAL_MACHINE\\Software\\VorelRefusedProbe\\%s]\n' \
  "$(printf 'k%.0s' {1..300})" >"$bad"
out=$(host --import "$bad" 2>&1 </dev/null); rc=$?
check "a refused import exits with code 4" "$rc:$out" "4:$bad:4: a key name of 300 characters (the registry takes at most 255)"
out=$(printf 'reg list %s\n' "$probe" | host --script -)
check "a refused import writes nothing" "$out" "(no key)"

# --timeout takes whole seconds from 1 to 86400; anything else is refused before the session starts.
refused=(0 -1 86401 4294968 4294967296 99999999999999999999 1.5 " 5" 5s "" +5 0x10)
for i in "${!refused[@]}"; do
  err=$(printf 'echo ran\n' | host --sandbox --timeout "${refused[$i]}" --script - 2>&1 >/dev/null); rc=$?
  check "timeout case $i (${refused[$i]}) refused, and the help named" "$rc:$err" \
    "2:vhost: --timeout takes a whole number of seconds from 1 to 86400, not \"${refused[$i]}\""$'\n'"Try 'vhost --help'."
done
# The limits themselves are taken: 1 s ends a session that hangs (a fixed 1 s from the start could
# end even a short script on a loaded machine), and 86400 lets a script run to its end.
out=$(printf 'new A\nload fixture.arx\ncommand FXHANG\n' | fixture_host --sandbox --timeout 1 --script - 2>&1 >/dev/null); rc=$?
check "timeout 1 accepted" "$rc:$out" "3:vhost: the session did not finish within 1 s"
out=$(printf 'echo ran\n' | host --sandbox --timeout 86400 --script - 2>&1); rc=$?
check "timeout 86400 accepted" "$rc:$out" "0:ran"

# A NUL byte written as \x00 in any token would cut the name or text it becomes: refused at its
# line before anything runs. reg raw still writes any bytes, NUL among them.
nul='a NUL byte (\x00) would cut the name or text there; reg raw writes any bytes'
nul_cases=(
  'new "D\x001"'
  'reg set HKLM\Software\VorelNul "F2\x00X" "SNAP "'
  'reg set HKLM\Software\VorelNul F2 "SNAP\x00 "'
  'reg create "HKLM\\Software\\Vorel\x00Nul"'
  'load "Vorel.arx\x00junk"'
  'command "snap\x00"'
  'getvar "snapmode\x00x"'
  'echo "a\x00b"'
  'dialog click "2\x00"'
)
for i in "${!nul_cases[@]}"; do
  err=$(printf 'echo ran\n%s\n' "${nul_cases[$i]}" | host --sandbox --script - 2>&1); rc=$?
  check "NUL case $i refused before anything ran" "$rc:$err" "2:-:2: $nul"
done
out=$(printf 'reg raw HKLM\\Software\\VorelNul N REG_SZ 41,00,42\nreg list HKLM\\Software\\VorelNul\n' |
      host --sandbox --script - 2>&1)
check "reg raw writes a NUL byte" "$out" 'N = "A\x00B"'

# Error lines name what the script held with its control bytes escaped, as transcripts quote them.
escape_cases=(
  $'"\\x07bell"'                       '-:1: unknown action "\x07bell"'
  $'\x1b[31m'                          '-:1: unknown action "\x1b[31m"'
  $'new A\nactivate "B\\x08\\tC"'      '-:2: activate: no drawing named B\x08\tC'
  $'press "ctrl+\\x7f"'                '-:1: press: unknown key "ctrl+\x7f"'
)
for ((i = 0; i < ${#escape_cases[@]}; i += 2)); do
  err=$(printf '%s\n' "${escape_cases[$i]}" | host --sandbox --script - 2>&1 >/dev/null); rc=$?
  check "escape case $((i / 2))" "$rc:$err" "2:${escape_cases[$((i + 1))]}"
done
err=$(host --sandbox --script - --bad$'\a' </dev/null 2>&1 | head -1)
check "an unknown argument is shown escaped" "$err" 'vhost: unknown option "--bad\x07"'

step "the command line through scripts/host"
# Named as typed. A usage error: its line, then where the help is. Each case: exit code, arguments (split on spaces), standard error.
try=$'\n'"Try 'scripts/host --help'."
usage_cases=(
  2 "--script"                              "scripts/host: --script needs a FILE$try"
  2 "--sandbox --script"                    "scripts/host: --script needs a FILE$try"
  2 "--timeout"                             "scripts/host: --timeout needs SECONDS$try"
  2 "--transcript"                          "scripts/host: --transcript needs a FILE$try"
  2 "--import"                              "scripts/host: --import needs a FILE$try"
  2 "--export"                              "scripts/host: --export needs a FILE and a KEY$try"
  2 "--export /nonexistent/e.reg"           "scripts/host: --export needs a FILE and a KEY$try"
  2 "--script="                             "scripts/host: --script needs a FILE, not an empty name$try"
  2 "--transcript= --script -"              "scripts/host: --transcript needs a FILE, not an empty name$try"
  2 "--import="                             "scripts/host: --import needs a FILE, not an empty name$try"
  2 "--export= HKEY_LOCAL_MACHINE"          "scripts/host: --export needs a FILE and a KEY, not an empty name$try"
  2 "--frobnicate"                          "scripts/host: unknown option \"--frobnicate\"$try"
  2 "--frobnicate=1 --script -"             "scripts/host: unknown option \"--frobnicate\"$try"
  2 "-x --script -"                         "scripts/host: unknown option \"-x\"$try"
  2 "--sandbox=yes --script -"              "scripts/host: --sandbox takes no value$try"
  2 "--s -"                                 "scripts/host: option \"--s\" is ambiguous: --script, --sandbox$try"
  2 "--script - extra"                      "scripts/host: unexpected argument \"extra\"$try"
  2 ""                                      "scripts/host: nothing to do: give --script FILE, --gui, --import FILE or --export FILE KEY$try"
  2 "--timeout=0 --script -"                "scripts/host: --timeout takes a whole number of seconds from 1 to 86400, not \"0\"$try"
  2 "--import examples/bindings.reg --sandbox" "scripts/host: --import writes to the registry and exits; it takes no other option but --timeout$try"
  4 "--script /nonexistent/s.vsh"           "scripts/host: /nonexistent/s.vsh: cannot be read (error 3: Path not found)"
  4 "--script=/nonexistent/s.vsh"           "scripts/host: /nonexistent/s.vsh: cannot be read (error 3: Path not found)"
  4 "--script tests"                        "scripts/host: tests: cannot be read (error 5: Access denied)"
  4 "--import /nonexistent/b.reg"           "scripts/host: /nonexistent/b.reg: cannot be read (error 3: Path not found)"
  4 "--transcript /nonexistent/t --script -" "scripts/host: /nonexistent/t: cannot be written (error 3: Path not found)"
  4 "--export /nonexistent/e.reg HKEY_LOCAL_MACHINE --sandbox" "scripts/host: /nonexistent/e.reg: cannot be written (error 3: Path not found)"
)
for ((i = 0; i < ${#usage_cases[@]}; i += 3)); do
  read -ra args <<<"${usage_cases[$((i + 1))]}"
  out=$(typed "${args[@]}" 2>"$work/err" </dev/null); rc=$?
  check "command line case $((i / 3)) (${usage_cases[$((i + 1))]})" "$rc:$out:$(cat "$work/err")" \
    "${usage_cases[$i]}::${usage_cases[$((i + 2))]}"
done

# File names keep every character, none mapped into the ANSI code page (where Ω would be O and
# open another file); messages name them in UTF-8. Each case: arguments, exit code, output, error.
printf 'echo omega\n' >"$work/Ωk.vsh"
printf 'echo plain\n' >"$work/Ok.vsh"
printf 'REGEDIT4\n' >"$work/Ω.reg"
unicode_cases=(
  "--sandbox --transcript $work/tΩ.txt --script $work/Ωk.vsh" "0:omega:"
  "--sandbox --script $work/Ω-none.vsh" "4::scripts/host: $work/Ω-none.vsh: cannot be read (error 2: File not found)"
  "--import $work/Ω.reg"              "0:Imported $work/Ω.reg: 0 keys, 0 string values.:"
  "--sandbox --export $work/eΩ.reg HKEY_LOCAL_MACHINE" "0:Exported HKEY_LOCAL_MACHINE to $work/eΩ.reg.:"
)
for ((i = 0; i < ${#unicode_cases[@]}; i += 2)); do
  read -ra args <<<"${unicode_cases[$i]}"
  out=$(typed "${args[@]}" 2>"$work/err" </dev/null); rc=$?
  check "file name case $((i / 2)) (${unicode_cases[$i]##*/})" "$rc:$out:$(cat "$work/err")" "${unicode_cases[$((i + 1))]}"
done
check "the transcript and the export are the files named" "$(cat "$work/tΩ.txt"):$(head -c 2 "$work/eΩ.reg" | od -An -tx1)" \
  "omega: ff fe"

# --help and -h: the usage with every option on a line of its own, on standard output; --version:
# the name and the project's version (set once, in CMakeLists.txt).
help=$(typed --help 2>"$work/err"); rc=$?
check "--help exits 0 and writes nothing to standard error" "$rc:$(cat "$work/err")" "0:"
check "--help starts with the usage of the name typed" "$(head -1 <<<"$help" | cut -d' ' -f1-2)" "Usage: scripts/host"
for option in script gui sandbox timeout transcript import help version; do
  grep -qE "^ +(-h, )?--$option( [A-Z]+)? +[a-z]" <<<"$help" || check "--help has a line for --$option" "$help" "(a line for --$option)"
done
check "-h is --help" "$(typed -h 2>&1)" "$help"
version=$(sed -n 's/^project(Vorel VERSION \([0-9.]*\) .*/\1/p' "$here/CMakeLists.txt")
out=$(typed --version 2>&1); rc=$?
check "--version" "$rc:$out" "0:scripts/host (Vorel stand-in host) $version"
# Before a build, scripts/host gives the same help and version, from the program's own texts.
unbuilt=$work/unbuilt
mkdir -p "$unbuilt/scripts" "$unbuilt/host/program"
cp "$here/scripts/host" "$unbuilt/scripts/" && cp "$here/CMakeLists.txt" "$unbuilt/"
cp "$here/host/program/help.txt" "$here/host/program/version.txt" "$unbuilt/host/program/"
for option in --help -h --version; do
  out=$(cd "$unbuilt" && scripts/host $option 2>&1); rc=$?
  check "$option before a build" "$rc:$out" "0:$(typed $option 2>&1)"
done
out=$(cd "$unbuilt" && scripts/host --sandbox --script x.vsh 2>&1); rc=$?
check "a session before a build" "$rc:$out" "1:scripts/host: build first (scripts/build)"
out=$(printf 'echo ran\n' | typed --sandbox --timeout=5 --script=- 2>&1); rc=$?
check "--opt=value as --opt value" "$rc:$out" "0:ran"
# A transcript that fills its disk is lost: said, with the file error's exit code, the session run.
out=$(printf 'echo kept\n' | typed --sandbox --transcript /dev/full --script - 2>"$work/err"); rc=$?
check "a transcript that cannot be written" "$rc:$out:$(cat "$work/err")" \
  "4:kept:scripts/host: /dev/full: cannot be written (error 112: Disk full)"
out=$(typed --sandbox --timeout=5 --export="$work/e.reg" HKEY_LOCAL_MACHINE 2>&1 </dev/null); rc=$?
check "--export takes --timeout" "$rc:$out" "0:Exported HKEY_LOCAL_MACHINE to $work/e.reg."
out=$(env -u DISPLAY bash -c 'cd "$1" && scripts/host --gui --sandbox' _ "$here" 2>&1 </dev/null); rc=$?
check "--gui without a display" "$rc:$out" "1:scripts/host: --gui needs a display; without one: xvfb-run -a scripts/host --gui"
# A usage error is one whatever the display: no display is looked for.
out=$(unset DISPLAY; typed --gui --export "$work/g.reg" HKEY_LOCAL_MACHINE 2>&1 </dev/null); rc=$?
check "--gui --export without a display" "$rc:$(head -1 <<<"$out")" \
  "2:scripts/host: --export writes a file and exits; it takes no other option but --sandbox and --timeout"
out=$(cd "$work" && printf 'echo ran\n' | host --sandbox --transcript - --script - 2>&1); rc=$?
check "--transcript - is standard output, the transcript there once" "$rc:$out" "0:ran"
[ ! -e "$work/-" ] || note_failure "--transcript - wrote a file named -"

step "the time limit over streams that never end"
# The time limit covers the whole run: a script or a .reg file from a stream that never ends
# (the FIFO above), and --import has the default limit too.
stream_cases=(
  "--sandbox --timeout 2 --script -"   "the session"
  "--sandbox --timeout 2 --script FIFO" "the session"
  "--timeout 2 --import FIFO"          "the import"
  "--import FIFO --timeout=2"          "the import"
)
for ((i = 0; i < ${#stream_cases[@]}; i += 2)); do
  read -ra args <<<"${stream_cases[$i]//FIFO/$work/fifo}"
  out=$(typed "${args[@]}" <"$work/fifo" 2>&1); rc=$?
  [ $rc = 124 ] && out="(still running after 60 s)"
  check "stream case $((i / 2)) (${stream_cases[$i]}) ends at its limit" "$rc:$out" \
    "3:scripts/host: ${stream_cases[$((i + 1))]} did not finish within 2 s"
done
wait $default_import
check "--import from a stream ends at the default limit" "$(cat "$work/default.rc"):$(cat "$work/default.err")" \
  "3:scripts/host: the import did not finish within 30 s"

# Only what a person loads sits beside the host program (the Load module dialog's folder).
check "the program's folder holds only Vorel.arx of modules" "$(cd "$here/build/bin" && ls *.arx)" "Vorel.arx"

finish_checks "all host program checks passed"
