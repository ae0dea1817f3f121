#!/usr/bin/env bash
# Runs a regedit comparison (reg_import_peer_tests, reg_export_peer_tests) in a scratch copy of the
# null-driver prefix, so neither regedit nor the host touches the project's registry; the copy and its
# wineserver go at the end.
set -euo pipefail
exe=$1 build=$2
scratch=$(mktemp -d "$build/peer-prefix.XXXXXX")
export WINEPREFIX=$scratch WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
finish() {
  timeout 60 wineserver -k </dev/null >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap finish EXIT
# The registry files are copied; drive_c is linked file by file (Wine writes new files there, none in place).
cp -a "$build/wine-null/dosdevices" "$build/wine-null/"*.reg "$build/wine-null/.update-timestamp" "$scratch/"
cp -al "$build/wine-null/drive_c" "$scratch/drive_c"
# The prefix's background processes start here with closed streams, so none holds the test's output.
timeout 60 wineserver -p </dev/null >/dev/null 2>&1
timeout 60 wine cmd /c exit </dev/null >/dev/null 2>&1
timeout 100 wine "$exe" </dev/null
