#!/usr/bin/env bash
# What the host reads is bounded: endless or huge scripts, lines and tokens, names over the
# registry's limits and paths the system would cut are each refused in one line with exit code 2
# before anything runs; reg list shows every value whatever its size; an error line shows a long
# token in part; the scratch registry of a killed host is removed by the next one, never a live
# host's. Big inputs are generated as streams. VHOST names another vhost.exe to run against.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# The tests' copy of the host, beside the fixture modules it loads by bare name.
vhost=${VHOST:-$here/build/fixtures/vhost.exe}
host() { "$here/scripts/wine-env" "$vhost" "$@"; }
work_folder
# N copies of the character C
many() { head -c "$1" /dev/zero | tr '\0' "$2"; }
MiB=$((1024 * 1024))

step "scripts refused before anything runs"
# Refused before anything runs: the script (written by the command, read from standard input or
# from the file given), the exit code, the one line on standard error, and nothing on standard output.
# Each limit at its edge: what is just within it passes its check, and the line after it is the one
# refused; one more is refused at its own line.
long_path() {  # Software\ and 256 names of 255 characters and one of 11: 65556 characters in all
  printf 'reg create HKLM\\Software'
  for _ in $(seq 256); do printf '\\%s' "$(many 255 k)"; done
  printf '\\kkkkkkkkkkk\n'
}
# reg create of a key under HKLM\Software whose path below the root is N characters long.
key_path() {
  local left=$(($1 - 8))
  printf 'reg create HKLM\\Software'
  while [ $left -gt 256 ]; do printf '\\%s' "$(many 255 k)"; left=$((left - 256)); done
  printf '\\%s\n' "$(many $((left - 1)) k)"
}
# N tokens in echo lines of at most 1000 tokens each.
tokens() {
  local full="echo$(many 999 ' ' | sed 's/ / x/g')"
  yes "$full" | head -n $(($1 / 1000))
  [ $(($1 % 1000)) = 0 ] || echo "${full:0:$(($1 % 1000 * 2 + 2))}"
}
refused=(
  'yes "echo x"' - \
  '-:524289: more than 1048576 tokens in the script'
  ':' /dev/zero \
  '/dev/zero:1: a line longer than 8 MiB (8388608 bytes)'
  'yes x | head -n 25000000 | tr "\n" " "' - \
  '-:1: a line longer than 8 MiB (8388608 bytes)'
  'yes "#$(many 1022 c)"' - \
  '-:65537: the script is longer than 64 MiB (67108864 bytes)'
  'echo echo ran; printf "#%s\n" "$(many $((8 * MiB)) c)"' - \
  '-:2: a line longer than 8 MiB (8388608 bytes)'
  'echo echo ran; echo "reg set HKLM\Software\Quintan\Vorel2000 F2$(many 65536 x) \"ORTHO \""' - \
  '-:2: reg set: a value name of 65538 characters (the registry takes at most 16383)'
  'echo "reg set HKLM\Software\Quintan\Vorel2000 $(many $MiB x) \"ORTHO \""' - \
  '-:1: reg set: a value name of 1048576 characters (the registry takes at most 16383)'
  'echo "reg raw HKLM\Software\Quintan\Vorel2000 F2$(many 65536 x) REG_SZ 41,00"' - \
  '-:1: reg raw: a value name of 65538 characters (the registry takes at most 16383)'
  'echo "reg set HKLM\Software\Quintan\Vorel2000 F2 \"ORTHO \""; echo "reg delete HKLM\Software\Quintan\Vorel2000 F2$(many 65536 x)"' - \
  '-:2: reg delete: a value name of 65538 characters (the registry takes at most 16383)'
  'echo "reg create HKLM\Software\Rel$(many 65536 k)"' - \
  '-:1: reg create: a key name of 65539 characters (the registry takes at most 255)'
  'echo "reg list HKLM\Software\Rel$(many 65536 k)"' - \
  '-:1: reg list: a key name of 65539 characters (the registry takes at most 255)'
  'echo "reg delete HKLM\Software$(many 65536 k)"' - \
  '-:1: reg delete: a key name of 65544 characters (the registry takes at most 255)'
  'echo "reg create HKLM\\$(many 256 k)"' - \
  '-:1: reg create: a key name of 256 characters (the registry takes at most 255)'
  'echo "reg set HKLM\Software\Q $(many 16384 n) d"' - \
  '-:1: reg set: a value name of 16384 characters (the registry takes at most 16383)'
  'echo "reg create HKLM$(printf "\\\\a%.0s" $(seq 513))"' - \
  "-:1: reg create: a key more than 512 levels deep (the registry's limit)"
  'long_path' - \
  '-:1: reg create: a key path of 65556 characters (the registry takes at most 32766 in one call)'
  'echo new A; echo "load fixture.arx$(many 65536 x)"' - \
  '-:2: load: a file path of 65547 characters (at most 259)'
  'echo new A; echo "type $(many 65537 a)"' - \
  '-:2: type: a text of 65537 characters to type (at most 65536)'
  'echo "echo $(seq -s " " 1001)"' - \
  '-:1: echo: 1001 arguments, more than the 1000 it takes'
  'tokens 1048575; echo bogus' - \
  '-:1050: unknown action "bogus"'
  'tokens 1048576; echo echo' - \
  '-:1050: more than 1048576 tokens in the script'
  'key_path 32766; echo bogus' - \
  '-:2: unknown action "bogus"'
  'key_path 32767' - \
  '-:1: reg create: a key path of 32767 characters (the registry takes at most 32766 in one call)'
  'echo new A; echo "load $(many 259 x)"; echo bogus' - \
  '-:3: unknown action "bogus"'
  'echo new A; echo "load $(many 260 x)"' - \
  '-:2: load: a file path of 260 characters (at most 259)'
  'echo new A; echo "type $(many 65536 a)"; echo bogus' - \
  '-:3: unknown action "bogus"'
  'many $MiB x' - \
  "-:1: unknown action \"$(many 64 x)...\" (1048576 bytes)"
  'echo "press ctrl+$(many 100000 q)"' - \
  "-:1: press: unknown key \"ctrl+$(many 59 q)...\" (100005 bytes)"
)
# The table in three parts: the script's own size, names and lengths, each limit at its edge.
refused_part() {  # case number
  if [ "$1" -lt 5 ]; then part refused_script_sizes
  elif [ "$1" -lt 19 ]; then part refused_names
  else part refused_edges
  fi
}
for ((i = 0; i < ${#refused[@]}; i += 3)); do
  refused_part $((i / 3)) || continue
  eval "${refused[$i]}" 2>/dev/null | host --sandbox --timeout 60 --script "${refused[$((i + 1))]}" \
    >"$work/out" 2>"$work/err"
  rc=${PIPESTATUS[1]}
  check "refused case $((i / 3)) (${refused[$i]:0:70})" "$rc:$(wc -l <"$work/err"):$(head -c 2000 "$work/err"):$(head -c 2000 "$work/out")" \
    "2:1:${refused[$((i + 2))]}:"
done

if part taken; then
step "scripts taken"
# Taken, with what the session prints: the script, the exit code, standard output (standard error empty).
big_values() {
  echo "reg set HKLM\\Software\\VorelBig Big \"$(many $MiB x)\""
  echo 'reg set HKLM\Software\VorelBig F2 "ORTHO "'
  echo "reg raw HKLM\\Software\\VorelBig Hex REG_BINARY $(many 70000 z | sed 's/z/41,/g')42"
  echo 'reg list HKLM\Software\VorelBig'
}
taken=(
  'big_values' \
  "0:Big = \"$(many 1024 x)\"... (1047552 more bytes)
F2 = \"ORTHO \"
Hex = REG_BINARY hex:$(many 1023 z | sed 's/z/41,/g')41... (68977 more bytes)"
  'printf "echo a\n# \x1a\necho b\n"' \
  '0:a
b'
  'echo "new $(many 100000 y)"; echo "new $(many 100000 y)"' \
  "2:-:2: a drawing named $(many 64 y)... (100000 bytes) is already open"
)
for ((i = 0; i < ${#taken[@]}; i += 2)); do
  eval "${taken[$i]}" | host --sandbox --timeout 60 --script - >"$work/out" 2>&1
  rc=${PIPESTATUS[1]}
  check "taken case $((i / 2)) (${taken[$i]:0:50})" "$rc:$(cat "$work/out")" "${taken[$((i + 1))]}"
done

step "the limits themselves"
# The limits themselves are taken: a script of exactly 64 MiB, a line of exactly 8 MiB, a key
# name of 255 characters and a value name of 16383, listed whole; a key path longer than the 260
# characters the 8-bit registry functions take is set, listed and deleted like a short one.
long_key() { printf 'HKLM\\Software\\VorelLong\\%s\\%s' "$(many 255 k)" "$(many 255 l)"; }
long_key_actions() {
  for v in "set $(long_key) A 1" "set $(long_key) B 2" "delete $(long_key) A" "list $(long_key)" \
           "delete HKLM\\Software\\VorelLong" "list $(long_key)"; do echo "reg $v"; done
}
boundaries=(
  'echo "echo ok"; yes "#$(many 1022 c)" | head -c $((64 * MiB - 8))'   '0:ok'
  'printf "#%s\n" "$(many $((8 * MiB - 1)) c)"; echo "echo ok"'   '0:ok'
  'echo "reg set HKLM\\$(many 255 k) $(many 16383 n) d"; echo "reg list HKLM\\$(many 255 k)"'   "0:$(many 16383 n) = \"d\""
  'long_key_actions'   $'0:B = "2"\n(no key)'
)
for ((i = 0; i < ${#boundaries[@]}; i += 2)); do
  eval "${boundaries[$i]}" 2>/dev/null | host --sandbox --timeout 60 --script - >"$work/out" 2>&1
  rc=${PIPESTATUS[1]}
  check "boundary case $((i / 2)) (${boundaries[$i]:0:50})" "$rc:$(cat "$work/out")" "${boundaries[$((i + 1))]}"
done
fi

if part scratch_registry; then
step "the scratch registry of a killed host"
# The scratch registry of a killed host goes with the next host that starts; keys of live hosts
# and keys of another form stay. A host that hangs says "ready" first; its scratch key is the one
# holding its probe key (in its HKLM key), as Wine's own reg sees it. A key named with a live process's id but
# another start time is one left behind by an earlier process with that id. In a prefix of the
# test's own: reg walks subkeys by index, and skips a key while others add and remove its
# siblings; each key is then asked for by name.
own_wine "$here/build/wine-null"
reg_query() { "$here/scripts/wine-env" reg query "$@" 2>/dev/null | tr -d '\r'; }
has_key() { "$here/scripts/wine-env" reg query "HKCU\\Software\\VorelSandbox\\$1" >/dev/null 2>&1; }
probe=VorelHangProbe$$
printf 'new A\nload fixture.arx\nreg create HKLM\\Software\\%s\necho ready\ncommand FXHANG\n' "$probe" >"$work/hang.vsh"
mkfifo "$work/hang.out"
"$here/scripts/wine-env" "$vhost" --sandbox --timeout 100 --script "$work/hang.vsh" </dev/null >"$work/hang.out" 2>/dev/null &
hang=$!
stop_hang() { [ -z "$hang" ] || stop_process "$hang" KILL; }
at_exit stop_hang
exec 3<"$work/hang.out"
ready=
while read -r -t 60 -u 3 line; do [ "$line" = ready ] && { ready=1; break; }; done
[ -n "$ready" ] || fail "the hanging host did not say ready within 60 s"
live=$(reg_query 'HKCU\Software\VorelSandbox' /s |
       sed -n "s/^HKEY_CURRENT_USER\\\\Software\\\\VorelSandbox\\\\\\([^\\\\]*\\)\\\\HKLM\\\\Software\\\\$probe\$/\\1/p")
IFS=- read -r pid start tick <<<"$live"
[ -n "$pid" ] && [ -n "$start" ] && [ -n "$tick" ] ||
  fail "no scratch key of the hanging host holds its probe key (found \"$live\")"
reused="$pid-$((start + 1))-$tick" gone="4194300-1-1" foreign="VorelForeign$$"
# An id that does not fit 32 bits is not one a host is given, so its key is not a scratch key and
# stays: cut to 32 bits it would name process 1 or the ended process of $gone, and be removed.
wide="4294967297-1-1" wide_gone="$((4294967296 + 4194300))-1-1" huge="99999999999999999999999-1-1"
for k in "$reused" "$gone" "$foreign" "$wide" "$wide_gone" "$huge"; do
  echo "reg create HKCU\\Software\\VorelSandbox\\$k"
done | host --script -
printf 'echo b\n' | host --sandbox --script - >/dev/null
for k in "$live" "$foreign" "$wide" "$wide_gone" "$huge"; do
  has_key "$k" || note_failure "the key $k was removed, expected to stay"
done
for k in "$reused" "$gone"; do ! has_key "$k" || note_failure "the key $k was left, expected to go"; done
stop_hang
wait $hang 2>/dev/null
hang=
exec 3<&-
# Wine learns of the killed process from its closed connection: the next hosts wait for that.
for _ in 1 2 3 4 5; do
  printf 'echo c\n' | host --sandbox --script - >/dev/null
  has_key "$live" || break
done
! has_key "$live" || note_failure "the killed host's key $live was left behind by 5 hosts after it"
for k in "$foreign" "$wide" "$wide_gone" "$huge"; do
  echo "reg delete HKCU\\Software\\VorelSandbox\\$k"
done | host --script -

step "no scratch registry left behind"
# With no other host in this prefix, none is left once a sandboxed session or export has ended.
for how in "--script -" "--export $work/sandbox.reg HKEY_LOCAL_MACHINE"; do
  read -ra args <<<"$how"
  printf 'echo a\n' | host --sandbox "${args[@]}" >/dev/null 2>&1
  left=$(reg_query 'HKCU\Software\VorelSandbox' | sed -n 's/^HKEY_CURRENT_USER\\Software\\VorelSandbox\\//p')
  check "no scratch key left after --sandbox $how" "$left" ""
done
fi

step "no write after the time limit"
# A session still writing when its time limit comes writes nothing more: its scratch registry
# goes, and what it writes after that fails rather than reach the prefix's own registry.
probe='HKLM\Software\VorelTimeoutProbe'
seq 1 200000 | sed "s/.*/reg set ${probe//\\/\\\\} v& x/" >"$work/writes.vsh"
host --sandbox --timeout 2 --script "$work/writes.vsh" >/dev/null 2>&1
check "a session writing at its time limit ends with exit code 3" "$?" "3"
check "no write of it after its time limit is in the prefix's registry" \
  "$(printf 'reg list %s\n' "$probe" | host --script -)" "(no key)"

finish_checks "all host limit checks passed"
