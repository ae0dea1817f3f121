#!/usr/bin/env bash
# vhost --import on what no file in the tree holds: /dev/zero, endless streams through FIFOs, a
# folder, a file with warnings or errors. In a scratch copy of the null-driver prefix, so that the
# imports never touch the project's registry.
set -euo pipefail
vhost=$1 build=$2
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
work_folder "$build"
own_wine "$build/wine-null"

# A stream into a FIFO from a generator that ends when the host closes its end (or at a deadline).
# Reading 64 MB of it takes a loaded machine more than the run's default 30 s: the imports get
# 240 s, the generator a little longer.
fifo=$work/stream.reg
stream() {  # generator (a shell command)
  rm -f "$fifo"; mkfifo "$fifo"
  ( timeout 270 bash -c "$1" >"$fifo" 2>/dev/null || true ) &
}
endless_comments="printf 'REGEDIT4\\n'; yes ';'"
endless_line="printf 'REGEDIT4\\n\"a\"=\"'; yes x | tr -d '\\n'"
files=$work/files; mkdir -p "$files"
printf 'REGEDIT4\n[HKEY_CURRENT_USER\\Software\\VorelPeerCli]\n"a"="x\\ty"\n' >"$files/warn.reg"
printf 'REGEDIT4\n[HKEY_CURRENT_USER\\Software\\VorelPeerCli]\n"a"=dword:x\n"b"="1"\nc\n"d"="\\q" junk\n' \
  >"$files/typos.reg"
# Each case: description, the generator for the FIFO (or - for none), the path, exit code, standard
# error, standard output.
nul='a NUL character (regedit stops reading there)'
cases=(
  "/dev/zero" - /dev/zero 4 "/dev/zero:1: $nul" ""
  "an endless stream of short lines" "$endless_comments" "$fifo" 4
  "$fifo:33554429: the file goes on past 67108864 bytes (64 MB), the most a .reg file may hold" ""
  "a line that never ends" "$endless_line" "$fifo" 4
  "$fifo:2: a line of more than 3178558 characters, longer than any a registry value needs (a name of 16383 characters and 1 MB of data in hex)" ""
  "a folder" - "$files" 4 "vhost: $files: cannot be read (error 5: Access denied)" ""
  "a file with a warning" - "$files/warn.reg" 0
  "$files/warn.reg:3: warning: unknown escape \t: the backslash is dropped, as regedit drops it"
  "Imported $files/warn.reg: 1 key, 1 string value."
  "three wrong lines" - "$files/typos.reg" 4
  "$files/typos.reg:3: dword: takes 1 to 8 hex digits
$files/typos.reg:5: expected [KEY], \"NAME\"=... or @=...
$files/typos.reg:6: warning: unknown escape \q: the backslash is dropped, as regedit drops it
$files/typos.reg:6: text after the closing quote" ""
)
for ((i = 0; i < ${#cases[@]}; i += 6)); do
  what=${cases[i]} generator=${cases[i + 1]} path=${cases[i + 2]}
  [ "$generator" = - ] || stream "$generator"
  set +e
  timeout 300 "$here/scripts/wine-env" "$vhost" --timeout 240 --import "$path" </dev/null >"$work/out" 2>"$work/err"; rc=$?
  set -e
  # the generator has ended: the host closed its end of the FIFO, or opened it never and the deadline came
  wait
  check "$what: exit code" "$rc" "${cases[i + 3]}"
  check "$what: standard error" "$(cat "$work/err")" "${cases[i + 4]}"
  check "$what: standard output" "$(cat "$work/out")" "${cases[i + 5]}"
done
# An import killed while it writes leaves what it wrote; the next run says so in one line, once.
big=$files/big.reg
{ printf 'REGEDIT4\n[HKEY_CURRENT_USER\Software\VorelPeerCli\Big]\n'
  seq 1 300000 | sed 's/.*/"v&"="x"/'; } >"$big"
"$here/scripts/wine-env" "$vhost" --timeout 300 --import "$big" </dev/null >/dev/null 2>&1 &
importer=$!
writing() { "$here/scripts/wine-env" reg query 'HKCU\Software\VorelHost\Unfinished import' /v 'Done to line' \
              </dev/null 2>/dev/null | grep -q 'Done to line'; }
wait_until 60 "the import of $big never began writing" writing
# A run beside the import while it writes finds it under way, not cut short: it says nothing, and
# the mark stays for as long as the import runs.
set +e
printf 'echo ran\n' | timeout 60 "$here/scripts/wine-env" "$vhost" --sandbox --script - >"$work/out" 2>"$work/err"
set -e
check "beside an import still writing: the session" "$(cat "$work/out"):$(cat "$work/err")" "ran:"
writing || note_failure "the run beside the import took away its mark"
stop_process "$importer" KILL; wait "$importer" 2>/dev/null || true
set +e
printf 'echo ran\n' | timeout 60 "$here/scripts/wine-env" "$vhost" --sandbox --script - >"$work/out" 2>"$work/err"; rc=$?
set -e
check "after a killed import: the session runs" "$rc:$(cat "$work/out")" "0:ran"
sed -E 's/line [0-9]+ of/line N of/' "$work/err" >"$work/err.shown"
check "after a killed import: one line says so" "$(cat "$work/err.shown")" \
  "vhost: $("$here/scripts/wine-env" winepath -w "$big" </dev/null 2>/dev/null | tr -d '\r'): an import was cut short: the changes up to line N of 300002 were made and the rest were not; import the file again"
printf 'echo ran\n' | timeout 60 "$here/scripts/wine-env" "$vhost" --sandbox --script - >/dev/null 2>"$work/err"
check "the run after it says nothing of it" "$(cat "$work/err")" ""
finish_checks "all --import checks passed"
