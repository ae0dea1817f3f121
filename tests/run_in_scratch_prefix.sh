#!/usr/bin/env bash
# Runs a test program in a scratch copy of the null-driver prefix with a wineserver of its own: the
# regedit comparisons reg_import_peer_tests and reg_export_peer_tests, so neither regedit nor the
# host touches the project's registry, and the endurance suite, whose thousands of loads keep a
# wineserver busy. The copy and its wineserver go at the end; the program is ended after 280 s,
# before the test's own limit of 300 s (which leaves a loaded machine room for ten times a quiet
# run), so that a program still running says so here, under its own name.
#   tests/run_in_scratch_prefix.sh PROGRAM BUILD
set -euo pipefail
program=$1 build=$2 seconds=280
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
work_folder "$build"
own_wine "$build/wine-null"
rc=0
timeout "$seconds" "$here/scripts/wine-env" "$program" </dev/null || rc=$?
[ $rc != 124 ] || echo "FAIL: $(basename "$program") was still running after $seconds s, and was ended" >&2
exit $rc
