#!/usr/bin/env bash
# The host program as a whole: scripts from standard input, bare "\n" line ends, the registry
# sandbox (a second session sees nothing of the first, and nothing is left behind), the timeout
# and its range, NUL bytes refused in names and text, control bytes escaped in error lines, a
# refused import; the program's folder holds no test module. The command line through
# scripts/host and the time limit over streams are host_command_line and host_streams.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
work_folder

if part sessions; then
step "sessions, the sandbox and the timeout"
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

out=$(printf 'new A\nload fixture.arx\ncommand FXHANG\necho never\n' | fixture_host --sandbox --timeout 2 --script - 2>/dev/null)
rc=$?
check "a hanging session ends with exit code 3" "$rc" "3"
check "nothing after the hang runs" "$(echo "$out" | grep -c never)" "0"

out=$(host --frobnicate 2>&1); rc=$?
check "unknown program argument" "$rc:$out" "2:vhost: unknown option \"--frobnicate\""$'\n'"Try 'vhost --help'."
fi

if part import_and_escapes; then
step "a refused import"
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

step "the timeout's range"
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

step "NUL bytes"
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
check "reg raw writes a NUL byte" "$out" 'N = "A\x00B" (no terminating zero)'

step "escapes"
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

# Only what a person loads sits beside the host program (the Load module dialog's folder).
check "the program's folder holds only Vorel.arx of modules" "$(cd "$here/build/bin" && ls *.arx)" "Vorel.arx"
fi

finish_checks "all host program checks passed"

