#!/usr/bin/env bash
# The host program as a whole: scripts from standard input, bare "\n" line ends, the registry
# sandbox (a second session sees nothing of the first, and nothing is left behind), the timeout.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
host() { "$here/scripts/wine-env" "$here/build/bin/vhost.exe" "$@"; }
failures=0
check() {  # description, actual, expected
  if [ "$2" != "$3" ]; then
    printf 'FAIL: %s\n  got:      %q\n  expected: %q\n' "$1" "$2" "$3"; failures=$((failures + 1))
  fi
}

out=$(printf 'new A\ncommand snap\n' | host --sandbox --script - | od -An -c | tr -s ' ' | tr -d '\n')
check "script from standard input, lines end in \\n alone" "$out" " C o m m a n d : s n a p \n s n a p m o d e = 1 \n"

key='HKLM\Software\VorelSandboxProbe'
printf 'reg set %s written "by the first session"\nreg list %s\n' "$key" "$key" | host --sandbox --script - >/dev/null
out=$(printf 'reg list %s\n' "$key" | host --sandbox --script -)
check "a second sandboxed session sees none of the first one's writes" "$out" "(no key)"
out=$(printf 'reg list HKCU\\Software\\VorelSandbox\n' | host --script -)
check "sandboxes are deleted at exit" "$out" ""

start=$SECONDS
out=$(printf 'new A\nload fixture.arx\ncommand FXHANG\necho never\n' | host --sandbox --timeout 2 --script - 2>/dev/null)
rc=$?
check "a hanging session ends with exit code 3" "$rc" "3"
check "nothing after the hang runs" "$(echo "$out" | grep -c never)" "0"
[ $((SECONDS - start)) -lt 20 ] || { echo "FAIL: the timeout did not end the session"; failures=$((failures + 1)); }

out=$(host --frobnicate 2>&1); rc=$?
check "unknown program argument" "$rc:$(echo "$out" | head -1)" '2:vhost: unknown argument "--frobnicate"'

# A refused import: exit code 4, FILE:LINE: message, and nothing written, not even the key before the wrong line.
bad=$(mktemp "$here/build/refused-XXXXXX.reg")
printf 'REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\VorelRefusedProbe]\n"a"="1"\n[HKEY_LOCAL_MACHINE\\Software\\VorelRefusedProbe\\%s]\n' \
  "$(printf 'k%.0s' {1..300})" >"$bad"
out=$(host --import "$bad" 2>&1 </dev/null); rc=$?
check "a refused import exits with code 4" "$rc:$out" "4:$bad:4: a key name of 300 characters (the registry takes at most 255)"
out=$(printf 'reg list HKLM\\Software\\VorelRefusedProbe\n' | host --script -)
check "a refused import writes nothing" "$out" "(no key)"
rm -f "$bad"

[ $failures -eq 0 ] && echo "all host program checks passed"
exit $((failures > 0))
