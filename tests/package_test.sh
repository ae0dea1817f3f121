#!/usr/bin/env bash
# The release: scripts/package run twice, from this source folder with its build folder and, side
# by side, from a copy of the sources in another folder with a fresh build folder and another
# umask, finishing seconds apart, gives the same bytes, the Windows Installer package's too
# (tests/installer_test.sh installs it); the zip holds exactly the release's files, dated alike,
# with no extra fields; the module is small, carries no time stamp or build path and names its
# debug file, which maps its code to source lines; bindings.reg and README.txt are in their Windows
# forms; and the demo session, run with the unzipped host in an empty folder, gives
# examples/demo.out, as README.txt's own session shows what README.txt says, in the tests' prefix
# and in a fresh one with no display.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
build=$1
work_folder "$build"

# A Wine prefix as a person's first one is made (Wine's defaults, no display), for README.txt's
# session below: a copy of the pristine prefix the others are made from.
fresh=$work/fresh-prefix
at_exit end_wine "$fresh"
"$here/scripts/copy-prefix" "$here/build/wine-pristine" "$fresh" || fail "cannot copy the pristine Wine prefix"

# The copy: the sources without build, dist or git; its Wine prefixes are this build's, ready.
copy=$work/a-second/source-folder
mkdir -p "$copy/build"
tar -C "$here" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -C "$copy" -xf -
for prefix in wine-pristine wine wine-null wine-x11; do ln -s "$here/build/$prefix" "$copy/build/$prefix"; done

# The first run dates the release itself (at the commit, when this is a git checkout); the copy
# is no checkout and is given that date.
if epoch=$(git -C "$here" log -1 --format=%ct 2>/dev/null) && [ -n "$epoch" ]; then
  first_env=(env -u SOURCE_DATE_EPOCH)
else
  epoch=946684800 first_env=(env SOURCE_DATE_EPOCH=$epoch)
fi
# The two run side by side, the first under the usual umask, the copy's under one that leaves its
# files to their owner alone: the release's file modes are its own, whatever the modes of what it
# is made from.
(umask 077 && SOURCE_DATE_EPOCH=$epoch timeout 400 "$copy/scripts/package" --build-dir "$work/other/build-two" \
   --dist-dir "$work/dist-two" >"$work/two.log" 2>&1; echo $? >"$work/two.rc") &
second=$!
end_second() { stop_process $second; }
at_exit end_second
(umask 022 && "${first_env[@]}" timeout 400 "$here/scripts/package" --build-dir "$build" --dist-dir "$work/dist-one" \
  >"$work/one.log" 2>&1) || { cat "$work/one.log" >&2; fail "scripts/package (this source folder)"; }

# What the first packaging made is checked while the copy's builds from nothing; the two are
# compared at the end.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=Vorel-$version
one=$work/dist-one two=$work/dist-two
[ "$(ls -A "$one")" = "$(printf '%s\n' SHA256SUMS "$name.zip" "$name.msi" Vorel.arx.debug | sort)" ] ||
  note_failure "dist holds $(ls -A "$one" | tr '\n' ' '), not $name.zip, $name.msi, Vorel.arx.debug and SHA256SUMS"
(cd "$one" && sha256sum --quiet -c SHA256SUMS) || note_failure "sha256sum -c SHA256SUMS"

# The zip: these entries in this order, one date (the commit's, to the DOS time's two seconds),
# no folder entries and no extra fields (owners, Unix times).
want_entries="README.txt Vorel.arx vhost.exe cadhost.dll bindings.reg"
entries=$(unzip -Z1 "$one/$name.zip" | tr '\n' ' ')
[ "$entries" = "$(for e in $want_entries; do printf '%s/%s ' "$name" "$e"; done)" ] ||
  note_failure "zip entries: $entries"
dates=$(TZ=UTC unzip -ZT "$one/$name.zip" | awk '/^-/ { print $7 }' | sort -u)
early=$(TZ=UTC date -d "@$((epoch - epoch % 2))" +%Y%m%d.%H%M%S)
late=$(TZ=UTC date -d "@$((epoch + epoch % 2))" +%Y%m%d.%H%M%S)
[ "$dates" = "$early" ] || [ "$dates" = "$late" ] || note_failure "zip entry dates $(echo $dates), not $early"
extra=$(unzip -Zv "$one/$name.zip" | awk '/length of extra field/ && $5 != 0' | wc -l)
[ "$extra" -eq 0 ] || note_failure "$extra zip entries carry extra fields"

unzipped=$work/unzipped
mkdir "$unzipped"
(cd "$unzipped" && unzip -q "$one/$name.zip") || note_failure "unzip"
release=$unzipped/$name

# The module: at most 64 KB, a module the host takes, no time stamp in any PE header, no folder of
# either packaging in any file.
size=$(stat -c %s "$release/Vorel.arx")
[ "$size" -le 65536 ] || note_failure "Vorel.arx is $size bytes, more than 64 KB"
bash "$here/tests/module_file_test.sh" "$release/Vorel.arx" || note_failure "the packaged Vorel.arx as the host takes it"
for f in Vorel.arx vhost.exe cadhost.dll; do
  header=$(od -An -tu4 -j60 -N4 "$release/$f" | tr -d ' ')
  stamp=$(od -An -tx4 -j$((header + 8)) -N4 "$release/$f" | tr -d ' ')
  [ "$stamp" = 00000000 ] || note_failure "$f has the PE time stamp 0x$stamp"
done
for f in "$release"/* "$one/Vorel.arx.debug" "$one/$name.msi"; do
  for folder in "$here" "$build" "$copy" "$work"; do
    ! grep -qaF "$folder" "$f" || note_failure "${f##*/} names the folder $folder"
  done
done

# The debug file: the module's lines, and the stripped module finds it by its debug link.
i686-w64-mingw32-objdump --dwarf=decodedline "$one/Vorel.arx.debug" | grep -q '^key_chord\.cpp ' ||
  note_failure "Vorel.arx.debug has no lines of key_chord.cpp"
i686-w64-mingw32-objdump -h "$release/Vorel.arx" | grep -q ' \.debug_' && note_failure "Vorel.arx keeps debug sections"
cp "$one/Vorel.arx.debug" "$release/"
# Both exports, the module's own and the one linked in from the host contract.
for export in acrxEntryPoint:module/entry/module_entry.cpp acrxGetApiVersion:contract/api_version.cpp; do
  function=${export%%:*} source=${export#*:}
  address=$(i686-w64-mingw32-nm "$one/Vorel.arx.debug" | awk -v s="_$function" '$3 == s { print $1 }')
  where=$(i686-w64-mingw32-addr2line -f -e "$release/Vorel.arx" "0x$address" | tr '\n' ' ')
  [[ "$where" == "$function /vorel/$source:"[0-9]*" " ]] ||
    note_failure "address 0x$address in the packaged Vorel.arx is \"$where\", not $function in $source"
done
rm "$release/Vorel.arx.debug"

# bindings.reg as regedit exports: a byte-order mark, UTF-16LE, CRLF, the version 5 header, and
# the loader key's values of examples/bindings.reg.
[ "$(head -c2 "$release/bindings.reg" | od -An -tx1 | tr -d ' ')" = fffe ] || note_failure "bindings.reg has no UTF-16LE byte-order mark"
text=$(tail -c +3 "$release/bindings.reg" | iconv -f UTF-16LE -t UTF-8) || note_failure "bindings.reg is not UTF-16LE"
[ "$(head -n1 <<<"$text")" = $'Windows Registry Editor Version 5.00\r' ] || note_failure "bindings.reg header: $(head -n1 <<<"$text")"
grep -qv $'\r$' <<<"$text" && note_failure "bindings.reg has a line without CRLF"
values() { tr -d '\r' | sed -n '/Vorel2000\]/,/^$/p' | grep '^"' | sort; }
[ "$(values <<<"$text")" = "$(values <"$here/examples/bindings.reg")" ] ||
  note_failure "bindings.reg's loader key: $(values <<<"$text" | tr '\n' ' ')"

# README.txt: plain ASCII text, every line ending in CRLF, the version filled in.
LC_ALL=C grep -q '[^[:print:][:space:]]' "$release/README.txt" && note_failure "README.txt is not plain ASCII text"
grep -qv $'\r$' "$release/README.txt" && note_failure "README.txt has a line without CRLF"
grep -q "^Vorel $version"$'\r$' "$release/README.txt" || note_failure "README.txt does not open with the version"

# The demo, with the host and module as unzipped.
(cd "$here/examples" && timeout 90 "$here/scripts/wine-env" "$release/vhost.exe" --sandbox --timeout 60 \
   --script demo.vsh >"$work/demo.out" 2>"$work/demo.err") || note_failure "the demo session exited with $?"
diff -u "$here/examples/demo.out" "$work/demo.out" >&2 || note_failure "the unzipped release's demo transcript"
[ -s "$work/demo.err" ] && { cat "$work/demo.err" >&2; note_failure "the demo session wrote to standard error"; }
# The session README.txt gives to try, run as it tells, shows what it says.
sed -n '/^  new Drawing1/,/^  getvar snapmode/s/^  //p' "$release/README.txt" | tr -d '\r' >"$release/try.vsh"
(cd "$release" && timeout 90 "$here/scripts/wine-env" ./vhost.exe --sandbox --timeout 60 --script try.vsh \
   >"$work/try.out" 2>&1) || note_failure "README.txt's session exited with $?"
grep -qx 'Loading Vorel... done' "$work/try.out" && grep -A1 -x 'Command: SNAP' "$work/try.out" | grep -qx 'snapmode = 1' ||
  { cat "$work/try.out" >&2; note_failure "README.txt's session does not load Vorel and run SNAP"; }
# The same in the fresh prefix, run as README.txt says, with no display.
(cd "$release" && env -u DISPLAY WINEPREFIX="$fresh" WINEDEBUG=-all timeout 120 wine vhost.exe --sandbox --script try.vsh \
   >"$work/fresh.out" 2>"$work/fresh.err"); rc=$?
[ $rc = 0 ] || { cat "$work/fresh.err" >&2; note_failure "README.txt's session in a fresh prefix exited with $rc"; }
cmp -s "$work/try.out" "$work/fresh.out" ||
  { diff -u "$work/try.out" "$work/fresh.out" >&2; note_failure "README.txt's session in a fresh prefix"; }

wait $second
[ "$(cat "$work/two.rc")" = 0 ] ||
  { cat "$work/two.log" >&2; fail "scripts/package (the copy, umask 077; 124: still running after 400 s)"; }
for f in "$name.zip" "$name.msi" Vorel.arx.debug SHA256SUMS; do
  cmp -s "$one/$f" "$two/$f" || note_failure "$f differs between the two packagings"
done
finish_checks "package passed"
