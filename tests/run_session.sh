#!/usr/bin/env bash
# Runs one session case in a sandboxed registry and compares its transcript with NAME.out.
# A case may expect a non-zero exit ("# expect-exit: N" on its first line) and standard error
# (NAME.err); without NAME.err, standard error must be empty.
set -u
host=$1 case=$2
base=${case%.vsh}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
want_rc=$(sed -n '1s/^# expect-exit: *\([0-9]*\).*/\1/p' "$case"); want_rc=${want_rc:-0}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Run from the case's folder so error messages name the case as "NAME.vsh:LINE".
(cd "$(dirname "$case")" && "$here/scripts/wine-env" "$host" --sandbox --timeout 60 \
   --script "$(basename "$case")" >"$work/out" 2>"$work/err")
rc=$?
status=0
if [ "$rc" != "$want_rc" ]; then echo "exit code $rc, expected $want_rc"; status=1; fi
if ! diff -u "$base.out" "$work/out"; then status=1; fi
if [ -f "$base.err" ]; then
  diff -u "$base.err" "$work/err" || status=1
elif [ -s "$work/err" ]; then
  echo "unexpected standard error:"; cat "$work/err"; status=1
fi
exit $status
