#!/usr/bin/env bash
# Checks Vorel.arx as the host takes it: a PE32 i386 DLL exporting exactly acrxEntryPoint and
# acrxGetApiVersion, undecorated, importing only Windows system DLLs and cadhost.dll, and from
# cadhost.dll only the host operations a module may call; a GUI-subsystem DLL that carries no
# thread library (no thread-storage slot taken at load and never freed, no GetTickCount64 from the
# thread library's timed waits).
set -u
file=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
dump=$(i686-w64-mingw32-objdump -p "$file") || fail "cannot read $file"
grep -q 'file format pei-i386' <<<"$dump" || note_failure "not an i386 PE file"
grep -Eq '^Magic[[:space:]]+010b[[:space:]]+\(PE32\)' <<<"$dump" || note_failure "not PE32"
sed -n '/^Characteristics/,/^$/p' <<<"$dump" | grep -Eq '^[[:space:]]+DLL$' || note_failure "not a DLL"
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' <<<"$dump" | sort | tr '\n' ' ')
if [ "$exports" != "acrxEntryPoint acrxGetApiVersion " ]; then
  note_failure "exports: $exports(want acrxEntryPoint acrxGetApiVersion)"
fi
system='^(kernel32|user32|advapi32|gdi32|comctl32|comdlg32|shell32|ole32|oleaut32|msvcrt|ntdll|version)\.dll$'
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump")
for dll in $imports; do
  lower=$(tr 'A-Z' 'a-z' <<<"$dll")
  if [ "$lower" != cadhost.dll ] && ! grep -Eq "$system" <<<"$lower"; then
    note_failure "imports $dll, neither a system DLL nor cadhost.dll"
  fi
done
grep -qx 'cadhost.dll' <<<"$imports" || note_failure "does not import cadhost.dll"
# The host's operations, and acutRelRb to release the lists acutBuildList makes; the host keeps
# everything else it exports for itself and its tests.
allowed=' acrxSysRegistry _ZN14AcRxDictionary4descEv _ZN17AcRxDynamicLinker4descEv acDocManagerPtr
  acedRegisterFilterWinMsg acedRemoveFilterWinMsg acutPrintf acedGetVar acedSetVar acutBuildList acutRelRb adsw_acadMainWnd '
allowed=$(tr -s ' \n' ' ' <<<"$allowed")
taken=$(sed -n '/DLL Name: cadhost.dll/,/^$/p' <<<"$dump" | awk 'NR > 2 && NF >= 3 { print $3 }')
for name in $taken; do
  [[ "$allowed" == *" $name "* ]] || note_failure "imports $name from cadhost.dll, which is no host operation"
done
grep -Eq '^Subsystem[[:space:]]+0*2[[:space:]]' <<<"$dump" || note_failure "not a GUI-subsystem DLL: $(grep '^Subsystem' <<<"$dump")"
functions=$(awk '/DLL Name:/ {inside = 1; next} inside && NF == 3 && $1 ~ /^[0-9a-f]+$/ {print $3}' <<<"$dump")
if grep -qx TlsAlloc <<<"$functions" && ! grep -qx TlsFree <<<"$functions"; then
  note_failure "imports TlsAlloc without TlsFree: a thread-storage slot is taken at every load"
fi
for f in GetTickCount64 _beginthreadex CreateThread; do
  grep -qx "$f" <<<"$functions" && note_failure "imports $f: a thread library is linked in"
done
finish_checks "$file is a module as the host takes it"
