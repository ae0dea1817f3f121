# Sourced by tests that write a registry of their own, in a scratch copy of a Wine prefix.

# copy_prefix SOURCE COPY makes COPY a scratch copy of the Wine prefix SOURCE: its registry files
# copied and drive_c linked file by file (Wine writes new files there, none in place), so nothing
# the test writes reaches the prefix it came from.
copy_prefix() {  # source copy
  mkdir -p "$2"
  cp -a "$1/dosdevices" "$1/"*.reg "$1/.update-timestamp" "$2/"
  [ ! -e "$1/.vorel-ready" ] || cp -a "$1/.vorel-ready" "$2/"
  cp -al "$1/drive_c" "$2/drive_c"
}

# scratch_wine BUILD NAME: for the rest of the test, WINEPREFIX is $scratch, a scratch copy of the
# null-driver prefix BUILD/wine-null, its wineserver and the prefix's background processes started
# with closed streams (so none of them holds the test's output); both go when the test exits.
scratch_wine() {  # build name
  scratch=$(mktemp -d "$1/$2.XXXXXX")
  export WINEPREFIX=$scratch WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
  trap end_scratch_wine EXIT
  copy_prefix "$1/wine-null" "$scratch"
  timeout 60 wineserver -p </dev/null >/dev/null 2>&1
  timeout 60 wine cmd /c exit </dev/null >/dev/null 2>&1
}
end_scratch_wine() {
  timeout 60 wineserver -k </dev/null >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
