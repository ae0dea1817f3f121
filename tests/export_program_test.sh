#!/usr/bin/env bash
# vhost --export as a person runs it, in a scratch copy of the null-driver prefix: the bindings key
# written as Wine's 32-bit regedit /e writes it, read back by --import; --sandbox exports the
# scratch registry and not the prefix's; each refusal is one line with exit code 4 and no file.
set -u
host=$1 build=$2
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
work_folder "$build"
own_wine "$build/wine-null"

vhost() { timeout 60 "$here/scripts/wine-env" "$host" "$@" </dev/null; }
regedit() { timeout 60 "$here/scripts/wine-env" 'C:\windows\syswow64\regedit.exe' "$@" </dev/null >/dev/null 2>&1; }
key='HKEY_LOCAL_MACHINE\Software\Quintan'

# Bindings as the module and its dialog leave them, and a value of each other kind beside them.
cat >"$work/bindings.vsh" <<'EOF'
reg delete HKLM\Software\Quintan
reg set HKLM\Software\Quintan\Vorel2000 CTRL+L "SNAP "
reg set HKLM\Software\Quintan\Vorel2000 F2 "ORTHO "
reg set HKLM\Software\Quintan\Vorel2000 "CTRL+ALT+Q" "say \"quoted\" C:\\path\\ "
reg set HKLM\Software\Quintan\Vorel F3 "HOOKDEF "
reg raw HKLM\Software\Quintan\Vorel count REG_DWORD 2a,00,00,00
reg raw HKLM\Software\Quintan\Vorel blob REG_BINARY 00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29
reg create HKLM\Software\Quintan\Vorel\Empty
EOF
vhost --script "$work/bindings.vsh" >/dev/null
out=$(vhost --export "$work/ours.reg" "$key" 2>&1); rc=$?
check "--export of the bindings key" "$rc:$out" "0:Exported $key to $work/ours.reg."
regedit /e "$work/regedit.reg" "$key"
[ -s "$work/regedit.reg" ] || note_failure "regedit wrote nothing"
cmp -s "$work/regedit.reg" "$work/ours.reg" ||
  { note_failure "the export differs from regedit's:"; diff <(iconv -f UTF-16 -t UTF-8 "$work/regedit.reg") \
      <(iconv -f UTF-16 -t UTF-8 "$work/ours.reg") >&2; }

# "-" is standard output: the file's bytes there and nothing else, and no file named "-".
(cd "$work" && vhost --export - "$key" >"$work/stdout.reg" 2>"$work/err"); rc=$?
check "--export -" "$rc:$(cat "$work/err")" "0:"
cmp -s "$work/stdout.reg" "$work/ours.reg" || note_failure "--export - wrote other bytes than --export FILE"
[ ! -e "$work/-" ] || note_failure "--export - wrote a file named -"

# Imported into a registry without the key, the export gives the same registry: exported again,
# the same bytes.
printf 'reg delete HKLM\\Software\\Quintan\n' >"$work/delete.vsh"
vhost --script "$work/delete.vsh" >/dev/null
out=$(vhost --export "$work/gone.reg" "$key" 2>&1); rc=$?
check "the key deleted before the import" "$rc:$out" "4:vhost: $key: no such key"
vhost --import "$work/ours.reg" >/dev/null 2>&1
vhost --export "$work/again.reg" "$key" >/dev/null 2>&1
cmp -s "$work/ours.reg" "$work/again.reg" || note_failure "the import did not give the registry back"

# The scratch registry has no bindings, though the prefix has: --sandbox exports the scratch one.
out=$(vhost --sandbox --export "$work/sandboxed.reg" "$key" 2>&1); rc=$?
check "--sandbox: the prefix's key is not seen" "$rc:$out" "4:vhost: $key: no such key"
out=$(vhost --export "$work/root.reg" HKEY_LOCAL_MACHINE --sandbox 2>&1); rc=$?
check "--sandbox: the scratch root" "$rc:$out" "0:Exported HKEY_LOCAL_MACHINE to $work/root.reg."
check "--sandbox: the scratch root is empty" "$(od -An -c "$work/root.reg" | tr -d ' \n')" \
  "$({ printf '\377\376'; printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE]\r\n\r\n' |
     iconv -f UTF-8 -t UTF-16LE; } | od -An -c | tr -d ' \n')"

# Refusals: one line on standard error, nothing on standard output, no file.
cases=(
  "4|vhost: HKEY_LOCAL_MACHINE\\Software\\Nothing: no such key|$work/f1.reg|HKEY_LOCAL_MACHINE\\Software\\Nothing"
  "4|vhost: HKLM\\Software\\Quintan: regedit does not take HKLM: write HKEY_LOCAL_MACHINE|$work/f2.reg|HKLM\\Software\\Quintan"
  "4|vhost: $work/no/such/folder.reg: cannot be written (error 3: Path not found)|$work/no/such/folder.reg|$key"
  "4|vhost: no key to export given: name one such as HKEY_LOCAL_MACHINE\\Software\\Quintan|$work/f3.reg|"
)
for i in "${!cases[@]}"; do
  IFS='|' read -r want_rc want_err file k <<<"${cases[$i]}"
  err=$(vhost --export "$file" "$k" 2>&1 >"$work/stdout"); rc=$?
  check "refusal $i" "$rc:$err" "$want_rc:$want_err"
  check "refusal $i: standard output" "$(cat "$work/stdout")" ""
  [ -n "$file" ] && [ -e "$file" ] && note_failure "refusal $i wrote $file"
done
# An empty file name is no file: a usage error, before the system is asked about it.
err=$(vhost --export "" "$key" 2>&1 >"$work/stdout"); rc=$?
check "an empty file name" "$rc:$err:$(cat "$work/stdout")" \
  "2:vhost: --export needs a FILE and a KEY, not an empty name"$'\n'"Try 'vhost --help'.:"
# --export takes a file and a key, and no option but --sandbox and --timeout.
bad=(
  "--export $work/f.reg"
  "--export $work/f.reg $key --gui"
  "--export $work/f.reg $key --script -"
  "--export $work/f.reg $key --import $work/ours.reg"
  "--import $work/ours.reg --export $work/f.reg $key"
)
for i in "${!bad[@]}"; do
  read -r -a args <<<"${bad[$i]}"
  vhost "${args[@]}" >/dev/null 2>&1; rc=$?
  check "bad arguments $i: ${bad[$i]}" "$rc" "2"
  [ -e "$work/f.reg" ] && { note_failure "bad arguments $i wrote a file"; rm -f "$work/f.reg"; }
done

finish_checks "export_program passed"
