#!/usr/bin/env bash
# Runs one session case in a sandboxed registry and compares its transcript with NAME.out.
# A case may expect a non-zero exit ("# expect-exit: N" on its first line) and standard error
# (NAME.err); without NAME.err, standard error must be empty. A case may also check itself with
# expect actions: a failed one ends it with exit code 6 and says what it found.
#   tests/run_session.sh HOST CASE
set -euo pipefail
host=$1 case=$2
base=${case%.vsh}
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
work_folder
want_rc=$(sed -n '1s/^# expect-exit: *\([0-9]*\).*/\1/p' "$case"); want_rc=${want_rc:-0}
# Run from the case's folder so error messages name the case as "NAME.vsh:LINE".
rc=0
(cd "$(dirname "$case")" && "$here/scripts/wine-env" "$host" --sandbox --timeout 60 \
   --script "$(basename "$case")" >"$work/out" 2>"$work/err") || rc=$?
check "exit code" "$rc" "$want_rc"
diff -u "$base.out" "$work/out" >&2 || note_failure "the transcript differs from ${base##*/}.out"
if [ -f "$base.err" ]; then
  diff -u "$base.err" "$work/err" >&2 || note_failure "standard error differs from ${base##*/}.err"
elif [ -s "$work/err" ]; then
  note_failure "unexpected standard error:"; cat "$work/err" >&2
fi
finish_checks "${case##*/}: the transcript as expected"
