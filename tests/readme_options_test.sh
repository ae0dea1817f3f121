#!/usr/bin/env bash
# The README's table of options names exactly the options the host program's --help lists.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
help=$("$here/scripts/wine-env" "$here/build/bin/vhost.exe" --help </dev/null)
# "  -h, --help   show ..." and "      --script FILE   run ...": the option names before the text.
printed=$(grep -oE '^ +(-[a-z], )?--[a-z]+' <<<"$help" | tr -s ' ,' '\n' | grep -v '^$' | sort)
listed=$(sed -n '/^| option | effect |$/,/^$/p' "$here/README.md" | tail -n +3 | cut -d'|' -f2 |
         grep -oE '`--?[a-z]+' | tr -d '`' | sort)
[ -n "$printed" ] || { echo "FAIL: --help lists no options: $help"; exit 1; }
if [ "$printed" != "$listed" ]; then
  echo "FAIL: the README's options differ from those --help lists"
  comm -23 <(echo "$printed") <(echo "$listed") | sed 's/^/  only in --help: /'
  comm -13 <(echo "$printed") <(echo "$listed") | sed 's/^/  only in the README: /'
  exit 1
fi
echo "readme_options passed"
