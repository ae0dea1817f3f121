#!/usr/bin/env bash
# The time limit covers the whole run: a script or a .reg file from a stream that never ends
# (a FIFO this shell holds open and never writes) ends at the limit. (The default limit of each
# kind of run is the program_options test's.)
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
work_folder

mkfifo "$work/fifo"
exec 7<>"$work/fifo"
close_fifo() { exec 7>&-; }
at_exit close_fifo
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
finish_checks "all stream time limit checks passed"
