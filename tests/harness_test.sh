#!/usr/bin/env bash
# The session harness: expect (exit code 6 with FILE:LINE, expected and found), the modules
# listing, --trace on standard error, --check that runs nothing and starts no desktop, and bare
# module names looked for beside the script, in --module-path folders, then beside the program.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# The tests' modules (Vorel.arx among them) sit beside the tests' copy of the host; the program's
# own folder holds none but Vorel.arx.
fixture_host() { "$here/scripts/wine-env" "$here/build/fixtures/vhost.exe" "$@"; }
host() { "$here/scripts/wine-env" "$here/build/bin/vhost.exe" "$@"; }
work_folder
# A folder as Wine's programs name it, with its trailing backslash.
windows_folder() { printf 'Z:%s\\' "${1//\//\\}"; }
program_folder=$(windows_folder "$here/build/bin")

# run_lines HOST-FUNCTION [OPTION...] -- LINES: the lines (";" between them) as a script from
# standard input; sets out, err and rc.
run_lines() {
  local run=$1; shift
  local options=()
  while [ "$1" != -- ]; do options+=("$1"); shift; done
  tr ';' '\n' <<<"$2" >"$work/script"
  "$run" --sandbox "${options[@]}" --script - <"$work/script" >"$work/out" 2>"$work/err"
  rc=$?
  out=$(cat "$work/out") err=$(cat "$work/err")
}

# The key the expect cases write under, and the forms refused name.
P='HKLM\Software\VorelExpect'

# ---- expect: each form with an action that holds (the run goes on to its end, standard error
# empty) and one that does not (exit code 6 and one line: where, what was expected, what was found)
# form | setup lines | lines ending in an expect that holds | lines ending in one that does not | found
expect_cases=(
  "snapmode|new A;setvar snapmode 1|expect snapmode 1|expect snapmode 0|1"
  "orthomode|new A;setvar orthomode 1|expect orthomode 1|expect orthomode 0|1"
  "a variable with no drawing open|new A;close|new B;expect snapmode 0|expect snapmode 0|no drawing open"
  "the last line|echo hello there|expect line \"hello there\"|expect line \"hello\"|\"hello there\""
  "a module's line after the host's|new A;load fixture.arx;command FXREACT|expect line \"fxreact: attached A, B\"|expect line \"Command: FXREACT\"|\"fxreact: attached A, B\""
  "an empty line|echo|new A;expect line \"\"|expect line \" \"|\"\""
  "a string value|reg set $P name \"some data\"|expect reg $P name \"some data\"|expect reg $P name \"other\"|\"some data\""
  "a missing value|reg create $P|expect reg $P name missing|reg set $P name x;expect reg $P name missing|\"x\""
  "a missing key|echo|expect reg $P name missing|expect reg $P name \"\"|missing"
  "a value of another type|reg raw $P n REG_DWORD 31,00,00,00|reg raw $P n REG_SZ 31;expect reg $P n \"1\"|expect reg $P n \"1\"|REG_DWORD hex:31,00,00,00"
  "the text missing, quoted|reg set $P n missing|expect reg $P n \"missing\"|expect reg $P n missing|\"missing\""
  "a control's state|new A;load Vorel.arx;command HOOKDEF|expect dialog 1030 disabled;dialog click 2|expect dialog 1030 enabled|disabled"
  "a control's text|new A;load Vorel.arx;command HOOKDEF|expect dialog 2 \"Close\";dialog click 2|expect dialog 2 \"Open\"|\"Close\""
  "a control with no dialog open|new A;load Vorel.arx|command HOOKDEF;expect dialog 2 enabled;dialog click 2|expect dialog 2 enabled|no dialog is open"
  "a control the dialog lacks|new A;load Vorel.arx;command HOOKDEF|expect dialog 2 enabled;dialog click 2|expect dialog 999 enabled|the dialog has no control 999"
  "a loaded module|load fixture.arx|expect loaded fixture.arx|expect not loaded fixture.arx|loaded"
  "a module not loaded|load fixture.arx;unload fixture.arx|expect not loaded fixture.arx|expect loaded fixture.arx|not loaded"
)
# The table in three parts: drawings and lines, registry values, dialogs and modules.
expect_part() {  # row number
  if [ "$1" -lt 6 ]; then part expect_drawings_and_lines
  elif [ "$1" -lt 11 ]; then part expect_registry_values
  else part expect_dialogs_and_modules
  fi
}
for i in "${!expect_cases[@]}"; do
  expect_part "$i" || continue
  IFS='|' read -r form setup holds fails found <<<"${expect_cases[i]}"
  run_lines fixture_host -- "$setup;$holds"
  check "expect, $form: holds" "$rc:$err" "0:"
  run_lines fixture_host -- "$setup;$fails;echo never"
  line=$(tr ';' '\n' <<<"$setup;$fails" | wc -l)
  last=${fails##*;}
  check "expect, $form: does not hold" "$rc:$err" "6:-:$line: expected ${last#expect }, found $found"
  check "expect, $form: the session ends there" "$(grep -c never <<<"$out")" "0"
done

if part refused_forms; then
# Forms the check refuses before anything runs (exit code 2), each beside one it takes.
refused_forms=(
  "expect reg $P n data|expect reg $P n \"data\""
  "expect dialog 2 on|expect dialog 2 \"on\""
  "expect dialog x enabled|expect dialog -1 enabled"
  "expect snapmode x|expect snapmode -32768"
  "expect orthomode 32768|expect orthomode 32767"
  "expect \"loaded\" fixture.arx|expect loaded fixture.arx"
  "expect not there fixture.arx|expect not loaded fixture.arx"
  "expect line|expect line \"\""
  "expect getvar snapmode|expect snapmode 0"
)
form_error='expect: expected snapmode N, orthomode N, line "TEXT", reg PATH NAME "DATA"|missing, dialog ID enabled|disabled|"TEXT", loaded FILE or not loaded FILE'
for row in "${refused_forms[@]}"; do
  IFS='|' read -r refused taken <<<"$row"
  run_lines host --check -- "$refused"
  [ "$refused" = "expect line" ] && want="2:-:1: expect: wrong number of arguments" || want="2:-:1: $form_error"
  check "the form \"$refused\" refused" "$rc:$err" "$want"
  run_lines host --check -- "$taken"
  check "the form \"$taken\" taken" "$rc:$err" "0:"
done
fi

if part modules_and_trace; then
# ---- modules: what each module registered, as its commands, filter and reactors show it
run_lines host -- "new A;load Vorel.arx;new B;modules"
vorel_listing="module Vorel.arx
  file ${program_folder}Vorel.arx
  command _HOOK (local HOOK) in group VOREL
  command _UNHOOK (local UNHOOK) in group VOREL
  command _HOOKDEF (local HOOKDEF) in group VOREL
  command _ADDSNAP (local ADDSNAP) in group VOREL
  command _REMOVESNAP (local REMOVESNAP) in group VOREL
  window-message filter, called 1 of 1
  input-context reactors in drawing A: 1
  input-context reactors in drawing B: 1"
check "modules lists Vorel's commands, filter and reactors' drawings" \
  "$(sed -n '/^module /,$p' <<<"$out" | head -10)" "$vorel_listing"
run_lines host -- "new A;load Vorel.arx;unload Vorel.arx;modules"
check "modules after the unload lists none" "$(tail -1 <<<"$out")" "no module is loaded"
# Two modules: each with its own; the reactors of one drawing told apart by their module.
run_lines fixture_host -- "new A;load Vorel.arx;load fixture.arx;command FXREACT;modules"
check "modules tells two modules' filters and reactors apart" "$(grep -E '^module |filter|reactors' <<<"$out")" \
  "module Vorel.arx
  window-message filter, called 1 of 3
  input-context reactors in drawing A: 1
module fixture.arx
  window-message filter, called 2 of 3
  window-message filter, called 3 of 3
  input-context reactors in drawing A: 2"

# ---- --trace: each action with FILE:LINE on standard error before it runs, none in the transcript
run_lines host --trace -- "echo a;new A;echo \"b c\";expect snapmode 1;echo never"
check "--trace names each action before its effect" "$rc:$err" \
  "6:-:1: echo a
-:2: new A
-:3: echo \"b c\"
-:4: expect snapmode 1
-:4: expected snapmode 1, found 0"
check "--trace leaves the transcript as it is" "$out" "a
b c"
run_lines host -- "echo a;new A;expect snapmode 1"
check "without --trace standard error has the error alone" "$rc:$err" "6:-:3: expected snapmode 1, found 0"
fi

if part check; then
# ---- --check: the whole script checked, nothing run, no desktop started
probe='HKCU\Software\VorelCheckProbe'
script="load nosuch.arx;reg set $probe n x;press ctrl+alt+F12;type \"A~{\";expect snapmode 1"
tr ';' '\n' <<<"$script" >"$work/check.vsh"
WINEDEBUG=+process "$here/scripts/wine-env" "$here/build/bin/vhost.exe" --check --script "$work/check.vsh" \
  >"$work/out" 2>"$work/trace"
rc=$?
check "--check passes a script whose run would fail" "$rc:$(cat "$work/out")" "0:"
check "--check starts no desktop" "$(grep -c 'explorer' "$work/trace")" "0"
out=$(printf 'reg list %s\n' "$probe" | host --script -)
check "--check writes nothing" "$out" "(no key)"
host --script "$work/check.vsh" >/dev/null 2>&1
check "the same script run fails at its first line" "$?" "1"
run_lines host --check -- "echo fine;press ctrl+nokey"
check "--check refuses a bad script with its error line" "$rc:$err" "2:-:2: press: unknown key \"ctrl+nokey\""
for options in "--check --gui --script -" "--check"; do
  err=$(host $options 2>&1 </dev/null | head -1)
  check "--check with \"$options\" refused" "$err" "vhost: --check reads a --script FILE and exits; it takes no --gui"
done
fi

if part lookup; then
# ---- bare module names: beside the script, then in each --module-path folder, then beside the
# program; a module missing from all names every folder looked in
mkdir -p "$work/beside" "$work/mods" "$work/elsewhere"
cp "$here/build/fixtures/fixture.arx" "$work/beside/"
cp "$here/build/fixtures/fixture.arx" "$work/mods/"
printf 'load fixture.arx\nmodules\n' | tee "$work/beside/s.vsh" >"$work/elsewhere/s.vsh"
beside=$(windows_folder "$work/beside") mods=$(windows_folder "$work/mods") elsewhere=$(windows_folder "$work/elsewhere")
loaded_from() { grep -o '^  file .*' "$work/out" | sed 's/^  file //'; }
# where the script is | options | the file loaded, or the error line
lookup_cases=(
  "beside|beside the script|$work/beside/s.vsh||${beside}fixture.arx"
  "beside first|beside the script before --module-path|$work/beside/s.vsh|--module-path $work/mods|${beside}fixture.arx"
  "module path|in --module-path|$work/elsewhere/s.vsh|--module-path $work/elsewhere --module-path $work/mods|${mods}fixture.arx"
  "missing|nowhere|$work/elsewhere/s.vsh|--module-path $work/elsewhere|$work/elsewhere/s.vsh:1: cannot load fixture.arx: no such file beside the script (${elsewhere}), in --module-path (${elsewhere}) or beside the program (${program_folder})"
  "standard input|a script from standard input has no folder|-|--module-path $work/mods|${mods}fixture.arx"
  "standard input missing|beside the program alone|-||-:1: cannot load fixture.arx: no such file beside the program (${program_folder})"
)
for row in "${lookup_cases[@]}"; do
  IFS='|' read -r name what script options want <<<"$row"
  # shellcheck disable=SC2086 # the options are words
  host --sandbox $options --script "$script" <"$work/beside/s.vsh" >"$work/out" 2>"$work/err"
  rc=$?
  if [[ $want == *": cannot load "* ]]; then
    check "module lookup, $what" "$rc:$(cat "$work/err")" "1:$want"
  else
    check "module lookup, $what" "$rc:$(loaded_from)" "0:$want"
  fi
done
run_lines host -- "load nosuch.arx"
check "a missing bare name names the program's folder" "$rc:$err" \
  "1:-:1: cannot load nosuch.arx: no such file beside the program (${program_folder})"
run_lines host -- "load .\\nosuch.arx"
check "a missing path names the path alone" "$rc:$err" "1:-:1: cannot load .\\nosuch.arx: no such file"
fi

finish_checks "harness passed"
