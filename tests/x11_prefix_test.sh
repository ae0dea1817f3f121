#!/usr/bin/env bash
# Makes the X11 prefix the window tests copy, when it is not there yet (scripts/setup makes the
# project's prefixes), and checks it as they need it: Wine's X11 driver and Wine's own fonts.
# Every window test runs after this one and side by side with the others, each in its own copy.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
prefix=$here/build/wine-x11
[ -f "$prefix/.vorel-ready" ] || "$here/scripts/setup" || { echo "FAIL: scripts/setup could not make the prefixes"; exit 1; }
failures=0
check() {  # description, command...
  local what=$1
  shift
  "$@" || { echo "FAIL: $what"; failures=$((failures + 1)); }
}
check "the X11 prefix is made" test -f "$prefix/.vorel-ready"
check "the X11 prefix uses Wine's X11 driver" grep -qx '"Graphics"="x11"' "$prefix/user.reg"
for font in marlett.ttf ms_sans_serif.ttf tahoma.ttf; do
  check "the X11 prefix has Wine's font $font" test -f "$prefix/drive_c/windows/Fonts/$font"
done
[ $failures -eq 0 ] && echo "the X11 prefix is ready to copy"
exit $((failures > 0))
