#!/usr/bin/env bash
# Random session scripts, each of every kind of action, in and out of the Assign keys dialog: no
# session may crash the host or hang. A run passes with exit code 0, 1, 2 (a script error is a
# sound ending) or 5 (a breach of the host contract: the fixture modules' FXLEAK is one, and the
# contract's own tests judge the rest); a crash (any other code, or Wine's "page fault" / "Unhandled exception") or a run
# that stops starting new actions fails with the seed and the actions before the end.
#   tests/random_sessions_test.sh                 the suite's fixed seeds
#   tests/random_sessions_test.sh --seed N [...]  those seeds only
#   tests/random_sessions_test.sh --actions N     actions per script (default 400)
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
seeds=() actions=400
while [ $# -gt 0 ]; do
  case $1 in
    --seed) seeds+=("$2"); shift 2 ;;
    --actions) actions=$2; shift 2 ;;
    *) echo "usage: $0 [--seed N]... [--actions N]" >&2; exit 2 ;;
  esac
done
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3 4 5 6 7 8 9 10 11 12)
# The suite's seeds in two halves, each a part of its own: they run side by side.
if [ -n "$test_part" ]; then
  part seeds_1_to_6 && seeds=("${seeds[@]:0:6}")
  part seeds_7_to_12 && seeds=("${seeds[@]:6}")
fi
work_folder
wine() { "$here/scripts/wine-env" "$@"; }
# A session is hung when it starts no new action for stall_limit seconds (under load a whole run
# can take far longer than on an idle machine, while still making progress). The host's own
# timeout (exit code 3) is only a last resort.
stall_limit=30 host_limit=600

# The last marker in a transcript: the action after it was the last to start.
last_marker() { grep -oE '@([0-9]+|end)$' "$1" | tail -1; }

run() {  # seed
  local base="$work/$1" host
  if ! wine "$here/build/bin/random_script.exe" "$1" "$actions" </dev/null >"$base.vsh" 2>"$base.gen"; then
    echo gen >"$base.rc"; return
  fi
  # The tests' copy of the host, beside the fixture modules the scripts load by bare name.
  (cd "$work" && exec "$here/scripts/wine-env" "$here/build/fixtures/vhost.exe" \
     --sandbox --timeout $host_limit --script "$1.vsh" </dev/null >"$1.out" 2>"$1.err") &
  host=$!
  if ! watch_progress $stall_limit "$base.out" $host; then
    wait $host
    echo stalled >"$base.rc"
    return
  fi
  wait $host
  echo $? >"$base.rc"
}

# Six at a time: the machine runs other suites beside this one.
running=0
for seed in "${seeds[@]}"; do
  run "$seed" &
  running=$((running + 1))
  if [ $running -ge 6 ]; then wait -n; running=$((running - 1)); fi
done
wait

for seed in "${seeds[@]}"; do
  base="$work/$seed"
  rc=$(cat "$base.rc")
  if [ "$rc" = gen ]; then
    note_failure "seed $seed: the script could not be made: $(head -c 300 "$base.gen")"
    continue
  fi
  last=$(last_marker "$base.out")
  reached=${last#@}
  problem=
  case $rc in
    0|1|2|5) ;;
    stalled) problem="hung: no new action for $stall_limit s" ;;
    3) problem="hung: past the host's timeout of $host_limit s" ;;
    *) problem="crashed: exit code $rc" ;;
  esac
  if grep -qiE 'page fault|Unhandled exception' "$base.out" "$base.err"; then
    problem="crashed: $(grep -hiE -m1 'page fault|Unhandled exception' "$base.err" "$base.out" | head -1)"
  fi
  if [ -z "$problem" ]; then
    echo "seed $seed: exit code $rc after action ${reached:-none} of $actions ($(head -c 100 "$base.gen"))$([ "$rc" = 0 ] || printf ': %s' "$(head -c 200 "$base.err")")"
    continue
  fi
  note_failure "seed $seed: $problem (rerun: tests/random_sessions_test.sh --seed $seed --actions $actions)"
  {
    echo "  the last actions, up to the one that was running:"
    if [ "$reached" = end ] || [ -z "$reached" ]; then
      tail -n 12 "$base.vsh" | sed 's/^/    /'
    else
      awk -v m="echo @$reached" '$0 == m { found = NR } { line[NR] = $0 }
        END { if (found) for (i = found - 12; i <= found + 1; ++i) if (i > 0 && (i in line)) print "    " line[i] }' "$base.vsh"
    fi
    echo "  the transcript's end:"; tail -n 8 "$base.out" | sed 's/^/    /'
    echo "  standard error:"; head -c 600 "$base.err" | sed 's/^/    /'
  } >&2
done
finish_checks "${#seeds[@]} random sessions of $actions actions each: no crash, no hang"
