# Sourced by tests that write a registry of their own, in a scratch copy of a Wine prefix.

# copy_prefix SOURCE COPY makes COPY a scratch copy of the Wine prefix SOURCE.
copy_prefix() { "$(dirname "${BASH_SOURCE[0]}")/../scripts/copy-prefix" "$@"; }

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
