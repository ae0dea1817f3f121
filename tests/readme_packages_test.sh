#!/usr/bin/env bash
# The README's table of packages names exactly what scripts/setup installs.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
installed=$(sed -n '/^packages=(/,/)/p' "$here/scripts/setup" | tr -d '()' | sed 's/packages=//' |
            tr -s ' \n' '\n' | grep -v '^$' | sort)
listed=$(sed -n '/^| package | for |$/,/^$/p' "$here/README.md" | tail -n +3 | cut -d'|' -f2 |
         grep -o '`[^`]*`' | tr -d '`' | sort)
[ -n "$installed" ] || fail "no package list found in scripts/setup"
if [ "$installed" != "$listed" ]; then
  note_failure "the README's packages differ from scripts/setup's"
  diff <(echo "$installed") <(echo "$listed") | sed 's/^</  only in scripts\/setup:/; s/^>/  only in the README:/' >&2
fi
finish_checks "readme_packages passed"
