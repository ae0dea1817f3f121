#!/usr/bin/env bash
# Runs a test program in a scratch copy of the null-driver prefix with a wineserver of its own: the
# regedit comparisons reg_import_peer_tests and reg_export_peer_tests, so neither regedit nor the
# host touches the project's registry, and the endurance suite, whose thousands of loads keep a
# wineserver busy. The copy and its wineserver go at the end; the program is ended after SECONDS.
#   tests/run_in_scratch_prefix.sh PROGRAM BUILD [SECONDS]
set -euo pipefail
program=$1 build=$2 seconds=${3:-100}
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
work_folder "$build"
own_wine "$build/wine-null"
timeout "$seconds" "$here/scripts/wine-env" "$program" </dev/null
