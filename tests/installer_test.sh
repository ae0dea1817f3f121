#!/usr/bin/env bash
# The Windows Installer package, installed with Wine's msiexec into scratch copies of the
# null-driver prefix: on a fresh machine it installs the release's files into one folder under
# Program Files, a Start menu entry for the host's window, the editor key and the example bindings,
# in the registry view the 32-bit module reads; the installed host runs the demo session; installing
# again changes nothing; removing it takes away what it installed and keeps the two keys; a newer
# version replaces an older one, leaving one installed product, and an older one is refused over a
# newer one; and over a person's own bindings (a table of registries) the package changes none of
# them, installed or removed.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
build=$1
work_folder "$build"
scratch=$work
prefix=
end_prefix() {
  [ -z "$prefix" ] || end_wine "$prefix" || true
  prefix=
}
at_exit end_prefix

# The release, and the same files as two later versions: the next of the same first three numbers
# (1.0.0.2 after 1.0.0.1), which Windows Installer's version comparison does not tell apart on its
# own, and the next third number (1.0.1.0).
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
IFS=. read -r major minor patch tweak <<<"$version"
newer=$major.$minor.$patch.$((${tweak:-0} + 1)) higher=$major.$minor.$((patch + 1)).0
# The later two are for the upgrades alone. The packagings run side by side.
releases=("$version:dist")
part upgrades && releases+=("$newer:dist-newer" "$higher:dist-higher")
packagings=()
end_packagings() { local p; for p in "${packagings[@]}"; do stop_process "$p"; done; }
at_exit end_packagings
for release in "${releases[@]}"; do
  SOURCE_DATE_EPOCH=946684800 timeout 150 "$here/scripts/package" --build-dir "$build" \
    --dist-dir "$scratch/${release#*:}" --version "${release%%:*}" >"$scratch/package-${release#*:}.log" 2>&1 &
  packagings+=($!)
done
for i in "${!releases[@]}"; do
  release=${releases[i]}
  wait "${packagings[i]}" ||
    { cat "$scratch/package-${release#*:}.log" >&2; fail "scripts/package --version ${release%%:*}"; }
done
msi=$scratch/dist/Vorel-$version.msi newer_msi=$scratch/dist-newer/Vorel-$newer.msi
higher_msi=$scratch/dist-higher/Vorel-$higher.msi
unzip -q "$scratch/dist/Vorel-$version.zip" -d "$scratch/unzipped"
release=$scratch/unzipped/Vorel-$version
release_files="README.txt Vorel.arx bindings.reg cadhost.dll vhost.exe "

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
in_prefix() { VOREL_WINEPREFIX=$prefix timeout 120 "$here/scripts/wine-env" "$@" </dev/null; }
# new_prefix NAME: a scratch copy of the null-driver prefix (its registry copied, drive_c linked
# file by file, as Wine writes new files there and none in place) with its wineserver running.
new_prefix() {  # name
  end_prefix
  prefix=$scratch/$1
  "$here/scripts/copy-prefix" "$build/wine-null" "$prefix" || fail "cannot copy the Wine prefix"
  start_wine "$prefix"
  # msiexec's windows are on the prefix's default desktop, whose explorer may take a loaded machine
  # longer than the 10 s Wine waits for it: it is made ready first, however long that takes.
  wait_until 120 "the default desktop of $1 takes no window" desktop_ready
}
# Its explorer keeps the streams of the program that started it: not the test's.
desktop_ready() { in_prefix "$build/bin/desktop_ready.exe" >/dev/null 2>&1; }
# msiexec_code ACTION MSI: msiexec with no user interface, its exit code the function's;
# msiexec_run WHAT ACTION MSI: the same, its log shown when it fails.
log=$scratch/msiexec.log output=$scratch/msiexec.out
msiexec_code() {  # action msi
  rm -f "$log"
  in_prefix msiexec "$1" "$(windows_path "$2")" /qn /l*v "$(windows_path "$log")" >"$output" 2>&1
}
msiexec_run() {  # what action msi
  local code=0
  msiexec_code "$2" "$3" || code=$?
  if [ "$code" -ne 0 ]; then
    [ -f "$log" ] && tail -n 40 "$log"
    [ -s "$output" ] && { echo "msiexec's own output:"; tail -n 20 "$output"; }
    note_failure "$1: msiexec $2 exited with $code"
  fi
}
# key_state NAME: the values of HKLM\Software\Quintan\NAME as the 32-bit module sees them, sorted,
# each "NAME TYPE DATA|" (DATA as it is, trailing spaces too), or "(no key)".
key_state() {  # name
  local listing
  listing=$(in_prefix reg query "HKLM\\Software\\Quintan\\$1" /reg:32 2>/dev/null) ||
    { echo "(no key)"; return; }
  tr -d '\r' <<<"$listing" | sed -n 's/^    \(.*\)    \(REG_[A-Z_]*\)    \(.*\)$/\1 \2 \3|/p' |
    sort | tr -d '\n'
}
registry_state() { printf 'Vorel2000: %s  Vorel: %s' "$(key_state Vorel2000)" "$(key_state Vorel)"; }
# installed_products: "Vorel VERSION" for each product named Vorel in Add/Remove Programs.
installed_products() {
  in_prefix reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
    tr -d '\r' | awk '/^HKEY/ { key = $0 } $1 == "DisplayName" && $3 == "Vorel" { named[key] = 1 }
                      $1 == "DisplayVersion" { shown[key] = $3 }
                      END { for (k in named) print "Vorel " shown[k] }' | sort | tr '\n' ' '
}
check_products() {  # when expected
  [ "$(installed_products)" = "$2" ] || note_failure "installed products $1: \"$(installed_products)\", not \"$2\""
}
install_folder() { printf '%s/drive_c/Program Files (x86)/Vorel' "$prefix"; }
installed_files() { ls -A "$(install_folder)" 2>/dev/null | tr '\n' ' '; }
# Wine puts a per-machine package's Start menu entries in the user's Start menu.
start_menu_entry() {
  find "$prefix/drive_c/ProgramData" "$prefix/drive_c/users" \
       -path '*/Start Menu/Programs/Vorel stand-in host.lnk' 2>/dev/null
}

# The example bindings as the 32-bit module sees them once installed: examples/bindings.reg's
# loader key, and an empty editor key.
examples=$(sed -n '/Vorel2000\]/,/^$/s/^"\([^"]*\)"="\([^"]*\)"$/\1 REG_SZ \2|/p' \
           "$here/examples/bindings.reg" | sort | tr -d '\n')
fresh_state="Vorel2000: $examples  Vorel: "

if part fresh_machine; then
# A fresh machine.
new_prefix fresh
msiexec_run "first install" /i "$msi"
[ "$(installed_files)" = "$release_files" ] || note_failure "the install folder holds \"$(installed_files)\""
for f in $release_files; do
  cmp -s "$release/$f" "$(install_folder)/$f" || note_failure "the installed $f is not the release's"
done
entry=$(start_menu_entry)
if [ -z "$entry" ]; then
  note_failure "no Start menu entry \"Vorel stand-in host\""
elif ! i686-w64-mingw32-strings -a "$entry" | grep -qxF 'C:\Program Files (x86)\Vorel\vhost.exe' ||
     ! i686-w64-mingw32-strings -a -el "$entry" | grep -qxF -- '--gui'; then
  note_failure "the Start menu entry does not open vhost.exe --gui:" \
       "$(i686-w64-mingw32-strings -a -el "$entry" | tr '\n' ' ')"
fi
[ "$(registry_state)" = "$fresh_state" ] || note_failure "after the first install the keys are: $(registry_state)"
in_prefix reg query 'HKLM\Software\Quintan' /reg:64 >/dev/null 2>&1 &&
  note_failure "the keys went to the 64-bit view, which the 32-bit module does not read"
check_products "after the first install" "Vorel $version "

# The demo session with the installed host and module.
(cd "$here/examples" && in_prefix "$(install_folder)/vhost.exe" --sandbox --timeout 60 --script demo.vsh \
   >"$scratch/demo.out" 2>"$scratch/demo.err") || note_failure "the installed host's demo session exited with $?"
diff -u "$here/examples/demo.out" "$scratch/demo.out" || note_failure "the installed host's demo transcript"
[ -s "$scratch/demo.err" ] && { cat "$scratch/demo.err"; note_failure "the demo session wrote to standard error"; }

msiexec_run "second install" /i "$msi"
[ "$(installed_files)" = "$release_files" ] ||
  note_failure "after installing again the folder holds \"$(installed_files)\""
[ "$(registry_state)" = "$fresh_state" ] || note_failure "after installing again the keys are: $(registry_state)"
check_products "after installing again" "Vorel $version "

msiexec_run "removal" /x "$msi"
[ -e "$(install_folder)" ] && note_failure "removal left $(install_folder): $(installed_files)"
[ -n "$(start_menu_entry)" ] && note_failure "removal left the Start menu entry $(start_menu_entry)"
check_products "after removal" ""
[ "$(registry_state)" = "$fresh_state" ] || note_failure "after removal the keys are: $(registry_state)"
fi

if part upgrades; then
# Newer versions over older ones, and an older one refused over a newer one, on a fresh machine.
new_prefix upgrades
msiexec_run "install before the upgrades" /i "$msi"
msiexec_run "upgrade to $newer" /i "$newer_msi"
check_products "after the upgrade to $newer" "Vorel $newer "
[ "$(installed_files)" = "$release_files" ] ||
  note_failure "after the upgrade the folder holds \"$(installed_files)\""
msiexec_run "upgrade to $higher" /i "$higher_msi"
check_products "after the upgrade to $higher" "Vorel $higher "
msiexec_code /i "$msi" && note_failure "$version installed over $higher"
check_products "after $version was refused" "Vorel $higher "
msiexec_run "removal after the upgrades" /x "$higher_msi"
check_products "after removing the upgrades" ""
fi

if part own_bindings; then
# A person's own bindings, as .reg files they imported: the package installs and goes again
# around them. Name, then the file's keys and values after its REGEDIT4 line.
person_cases=(
  'other-bindings|[HKEY_LOCAL_MACHINE\Software\Quintan\Vorel2000]
"CTRL+K"="LINE "'
  'empty-loader-key|[HKEY_LOCAL_MACHINE\Software\Quintan\Vorel2000]

[HKEY_LOCAL_MACHINE\Software\Quintan\Vorel]
"F5"="PICK "'
  'examples-chords-rebound|[HKEY_LOCAL_MACHINE\Software\Quintan\Vorel2000]
"CTRL+L"="LINE "
"F2"="ORTHO "
@="a default value"

[HKEY_LOCAL_MACHINE\Software\Quintan\Vorel]
"CTRL+L"="LINE "'
)
# Each case in a prefix of its own, side by side; a case's failures are its exit code.
person_case() {  # name, the file's text after its REGEDIT4 line
  local name=$1 loader editor expected
  new_prefix "$name"
  log=$scratch/$name.msiexec.log output=$scratch/$name.msiexec.out
  printf 'REGEDIT4\n\n%s\n' "$2" >"$scratch/$name.reg"
  in_prefix "$release/vhost.exe" --import "$(windows_path "$scratch/$name.reg")" >/dev/null 2>&1 ||
    note_failure "$name: importing the person's bindings"
  # The editor key is made where it is missing, and nothing else changes.
  loader=$(key_state Vorel2000) editor=$(key_state Vorel)
  [ "$editor" = "(no key)" ] && editor=
  expected="Vorel2000: $loader  Vorel: $editor"
  msiexec_run "$name: install" /i "$msi"
  [ "$(registry_state)" = "$expected" ] ||
    note_failure "$name: after the install the keys are $(registry_state), not $expected"
  msiexec_run "$name: removal" /x "$msi"
  [ "$(registry_state)" = "$expected" ] ||
    note_failure "$name: after removal the keys are $(registry_state), not $expected"
  end_prefix
  exit $((failures > 0))
}
cases_running=()
end_cases() { local c; for c in "${cases_running[@]}"; do stop_process "$c"; done; }
at_exit end_cases
for case in "${person_cases[@]}"; do
  name=${case%%|*}
  at_exit end_wine "$scratch/$name"
  (person_case "$name" "${case#*|}") &
  cases_running+=($!)
done
for i in "${!person_cases[@]}"; do
  wait "${cases_running[i]}" || note_failure "${person_cases[i]%%|*}: the case failed (above)"
done
fi

finish_checks "the installer installs, runs, upgrades and removes as it should"
