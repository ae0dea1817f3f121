# Sourced by the tests that need a display. start_xvfb WORK starts an Xvfb of their own, sets xvfb
# to its process id and exports DISPLAY: Xvfb picks a display that nobody holds and writes its
# number, so test runs side by side never meet on one. end_window_test ends what a window test
# started.
start_xvfb() {
  local work=$1
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" </dev/null >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do grep -q '^[0-9][0-9]*$' "$work/display" && break; sleep 0.1; done
  local display
  display=$(cat "$work/display")
  [ -n "$display" ] || { cat "$work/xvfb.log"; echo "Xvfb did not start"; exit 1; }
  export DISPLAY=:$display
}

# Only what the test started: its window ($gui), the wineserver of its own prefix ($prefix), its
# Xvfb ($xvfb); then its folder ($work) goes.
end_window_test() {
  [ -n "$gui" ] && kill "$gui" 2>/dev/null
  [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
