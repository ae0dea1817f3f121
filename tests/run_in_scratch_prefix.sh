#!/usr/bin/env bash
# Runs a test program (the regedit comparisons reg_import_peer_tests and reg_export_peer_tests) in
# a scratch copy of the null-driver prefix, so neither regedit nor the host touches the project's
# registry; the copy and its wineserver go at the end.
#   tests/run_in_scratch_prefix.sh PROGRAM BUILD
set -euo pipefail
program=$1 build=$2
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
work_folder "$build"
own_wine "$build/wine-null"
timeout 100 "$here/scripts/wine-env" "$program" </dev/null
