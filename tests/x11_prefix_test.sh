#!/usr/bin/env bash
# Makes the X11 prefix the window tests copy, when it is not there yet (scripts/setup makes the
# project's prefixes), and checks it as they need it: Wine's X11 driver and Wine's own fonts.
# Every window test runs after this one and side by side with the others, each in its own copy.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
prefix=$here/build/wine-x11
[ -f "$prefix/.vorel-ready" ] || "$here/scripts/setup" || fail "scripts/setup could not make the prefixes"
test -f "$prefix/.vorel-ready" || note_failure "the X11 prefix is made"
grep -qx '"Graphics"="x11"' "$prefix/user.reg" || note_failure "the X11 prefix uses Wine's X11 driver"
for font in marlett.ttf ms_sans_serif.ttf tahoma.ttf; do
  test -f "$prefix/drive_c/windows/Fonts/$font" || note_failure "the X11 prefix has Wine's font $font"
done
finish_checks "the X11 prefix is ready to copy"
