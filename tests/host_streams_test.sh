#!/usr/bin/env bash
# The time limit covers the whole run: a script or a .reg file from a stream that never ends, and
# --import has the default limit too.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
work_folder

# An import from a stream that never ends (a FIFO this shell holds open and never writes) runs
# into the default limit of 30 s: it starts first and is checked near the end, the checks between
# running meanwhile.
mkfifo "$work/fifo"
exec 7<>"$work/fifo"
close_fifo() { exec 7>&-; }
at_exit close_fifo
(cd "$here" && VOREL_WINEPREFIX=$headless_prefix timeout 90 scripts/host --import "$work/fifo" \
   >"$work/default.out" 2>"$work/default.err"; echo $? >"$work/default.rc") &
default_import=$!
at_exit stop_process $default_import

step "scripts and .reg files from the FIFO, with a limit of 2 s"
stream_cases=(
  "--sandbox --timeout 2 --script -"   "the session"
  "--sandbox --timeout 2 --script FIFO" "the session"
  "--timeout 2 --import FIFO"          "the import"
  "--import FIFO --timeout=2"          "the import"
)
for ((i = 0; i < ${#stream_cases[@]}; i += 2)); do
  read -ra args <<<"${stream_cases[$i]//FIFO/$work/fifo}"
  out=$(typed "${args[@]}" <"$work/fifo" 2>&1); rc=$?
  [ $rc = 124 ] && out="(still running after 60 s)"
  check "stream case $((i / 2)) (${stream_cases[$i]}) ends at its limit" "$rc:$out" \
    "3:scripts/host: ${stream_cases[$((i + 1))]} did not finish within 2 s"
done
step "the import from the FIFO at the default limit"
wait $default_import
check "--import from a stream ends at the default limit" "$(cat "$work/default.rc"):$(cat "$work/default.err")" \
  "3:scripts/host: the import did not finish within 30 s"

finish_checks "all stream time limit checks passed"
