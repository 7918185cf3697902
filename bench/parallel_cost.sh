#!/usr/bin/env bash
# Where the multi-core path's extra processor time goes, for the whole
# demonstration, headless, on the T&L HAL device at one size:
#
#   bash bench/parallel_cost.sh <vantrel> [frames] [width] [height] [rounds]
#
# Each round runs the same frames three ways, one after the other:
#   one thread     the fast path on the program's thread (VANTREL_RASTER=single)
#   parallel, 1 cpu  the multi-core path held to one processor (taskset): the same
#                  threads and the same work, but no second core to share caches
#                  or wake-ups with
#   parallel       the multi-core path on every processor
# and prints, as ratios from the same round:
#   bookkeeping    processor time of "parallel, 1 cpu" / "one thread": what
#                  recording, binning, the bands and the threads' hand-overs cost
#   spreading      processor time of "parallel" / "parallel, 1 cpu": what running
#                  the same threads on several cores costs (cache lines moving
#                  between cores, contention for memory, cross-core wake-ups)
#   busy           processor use of "parallel" (2.00: two cores all the time)
#   speed-up       frames per second of "parallel" / "one thread"
# The speed-up is about busy / (bookkeeping * spreading) (the one-thread path
# keeps one processor nearly busy), so the three say which one to work on. Times are (run of `frames` frames) - (run of 20 frames), so
# start-up does not count; the medians of the rounds are printed last.
set -euo pipefail
program=${1:?usage: parallel_cost.sh <vantrel> [frames] [width] [height] [rounds]}
frames=${2:-1000}
width=${3:-640}
height=${4:-480}
rounds=${5:-3}
short=20
source "$(dirname "$0")/timed_demo.sh"
check_run_arguments parallel_cost "$frames" "$short" "$width" "$height" "$rounds" -- "$program"
command -v taskset >/dev/null || { echo "parallel_cost: taskset is missing (util-linux)" >&2; exit 2; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
: >"$dir/none.keys"
firstCpu=$(taskset -cp $$ | sed 's/.*: *//; s/[-,].*//')

# "fps cpu-ms-per-frame" of one way: path, cpu list ("" for all).
measure() {
  local pin=()
  [ -z "$2" ] || pin=(taskset -c "$2")
  demo_rate "$dir" "$frames" "$short" "${pin[@]}" env VANTREL_RASTER="$1" VANTREL_BACKEND=headless \
    VANTREL_KEYS="$dir/none.keys" "$program" "-WIDTH=$width" "-HEIGHT=$height"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "parallel_cost: ${width}x${height}, $frames frames a run, $rounds rounds, $(nproc) processors," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-6s %10s %10s %10s %11s %10s %6s %9s\n" round "1 thread" "par 1 cpu" parallel bookkeeping spreading busy speed-up
for round in $(seq 1 "$rounds"); do
  read -r fpsOne cpuOne <<<"$(measure single "")"
  read -r _ cpuPinned <<<"$(measure parallel "$firstCpu")"
  read -r fpsPar cpuPar <<<"$(measure parallel "")"
  bookkeeping=$(echo "$cpuPinned / $cpuOne" | bc -l)
  spreading=$(echo "$cpuPar / $cpuPinned" | bc -l)
  busy=$(echo "$cpuPar * $fpsPar / 1000" | bc -l)
  speedup=$(echo "$fpsPar / $fpsOne" | bc -l)
  printf "%-6s %8.2fms %8.2fms %8.2fms %11.3f %10.3f %6.2f %8.2fx\n" "$round" "$cpuOne" "$cpuPinned" "$cpuPar" \
    "$bookkeeping" "$spreading" "$busy" "$speedup"
  echo "$bookkeeping $spreading $busy $speedup" >>"$dir/rows"
done
printf "median %32s %11.3f %10.3f %6.2f %8.2fx\n" "(processor time a frame above)" \
  "$(cut -d' ' -f1 "$dir/rows" | median)" "$(cut -d' ' -f2 "$dir/rows" | median)" \
  "$(cut -d' ' -f3 "$dir/rows" | median)" "$(cut -d' ' -f4 "$dir/rows" | median)"
