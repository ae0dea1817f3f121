#!/usr/bin/env bash
# The host's command line through scripts/host: help, version, --opt=value, missing values,
# errors named by the name typed, files that cannot be read or written and why.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
work_folder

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
# The table in three parts: options without their values, other usage errors, files.
usage_part() {  # case number
  if [ "$1" -lt 11 ]; then part usage_values
  elif [ "$1" -lt 20 ]; then part usage_other
  else part usage_files
  fi
}
for ((i = 0; i < ${#usage_cases[@]}; i += 3)); do
  usage_part $((i / 3)) || continue
  read -ra args <<<"${usage_cases[$((i + 1))]}"
  out=$(typed "${args[@]}" 2>"$work/err" </dev/null); rc=$?
  check "command line case $((i / 3)) (${usage_cases[$((i + 1))]})" "$rc:$out:$(cat "$work/err")" \
    "${usage_cases[$i]}::${usage_cases[$((i + 2))]}"
done

if part names_help_and_version; then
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
# A program that cannot say whether it opens the window (here no program at all) stops the run:
# it does not go on headless.
broken=$work/broken
mkdir -p "$broken/scripts" "$broken/build/bin"
cp "$here/scripts/host" "$here/scripts/wine-env" "$broken/scripts/"
echo 'not a program' >"$broken/build/bin/vhost.exe"
out=$(cd "$broken" && VOREL_WINEPREFIX=$headless_prefix timeout 60 scripts/host --gui --sandbox 2>&1 </dev/null); rc=$?
check "no answer whether the window opens" "$rc:${out%%(*}" \
  "1:scripts/host: the program did not say whether it opens the window "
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
fi

finish_checks "all command line checks passed"
