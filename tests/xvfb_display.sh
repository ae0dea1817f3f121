# Sourced by the tests that need a display: start_xvfb WORK starts an Xvfb of their own, sets xvfb
# to its process id and exports DISPLAY. Xvfb picks a display that nobody holds and writes its
# number, so test runs side by side never meet on one.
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
