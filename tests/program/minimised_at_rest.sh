#!/usr/bin/env bash
# vantrel, headless, minimised for about ten seconds by its key script: a program
# at rest waits for its next message instead of polling. The processor time it
# uses over three seconds of that stretch is read from /proc and printed with the
# wall time it was measured over; the bound (a quarter of a core over that wall
# time) is far above what waiting costs and far below what polling costs, so a
# loaded machine cannot make it flake. Restored, it renders
# again and the run ends by auto-kill.
set -euo pipefail
program=$(realpath "$1")
dir=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT

fail() {
  echo "FAIL: $*"
  echo "--- debug output ---"
  tail -40 "$dir/debug.log"
  exit 1
}

# The information line (Tab) marks the moment the window is minimised.
cat >"$dir/rest.keys" <<'KEYS'
2 press TAB
2 minimize
600 restore
KEYS

VANTREL_BACKEND=headless VANTREL_KEYS="$dir/rest.keys" "$program" -AUTOKILL_TIME=5 2>"$dir/debug.log" &
pid=$!

waited=0
until grep -Eq '^[0-9]+x[0-9]+x[0-9]+ ' "$dir/debug.log"; do
  kill -0 "$pid" 2>/dev/null || fail "the program ended before it was minimised"
  sleep 0.05
  waited=$((waited + 1))
  [ "$waited" -lt 2400 ] || fail "no information line within 120 s (the program never reached frame 2)"
done

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
started_ms=$(($(date +%s%N) / 1000000))
before=$(cpu_ticks)
sleep 3
after=$(cpu_ticks)
wall_ms=$(($(date +%s%N) / 1000000 - started_ms))
used=$((after - before))
echo "minimised for $wall_ms ms: $used ticks of processor time ($ticks_per_second per second)"
[ $((used * 1000 * 4)) -le $((wall_ms * ticks_per_second)) ] || fail "used $used ticks in $wall_ms ms while minimised"

waited=0
while kill -0 "$pid" 2>/dev/null; do
  sleep 0.1
  waited=$((waited + 1))
  [ "$waited" -lt 1200 ] || fail "still running 120 s after the minimised stretch (the restore never came)"
done
set +e
wait "$pid"
status=$?
set -e
pid=
[ "$status" -eq 43 ] || fail "exit status $status, expected 43 (restored and ended by auto-kill)"
grep -q "Tarvex AUTOKILL : 6 frames elapsed" "$dir/debug.log" || fail "no auto-kill line after the restore"
echo "PASS"
