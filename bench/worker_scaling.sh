#!/usr/bin/env bash
# The demonstration's frame rate on the T&L HAL by the number of workers
# (VANTREL_RASTER=parallel:N), headless, beside the one-thread path, so that a
# machine with many processors shows where more threads stop paying:
#
#   bash bench/worker_scaling.sh <vantrel> [frames] [width] [height] [rounds] [workers...]   # 1000 640 480 2 1 2 4 8 14
#
# Each round runs the one-thread path and then each count in turn; a line per
# round gives frames per second and processor time a frame, and the last lines
# the best round of each as a ratio to the one-thread path of that round.
set -euo pipefail
program=${1:?usage: worker_scaling.sh <vantrel> [frames] [width] [height] [rounds] [workers...]}
frames=${2:-1000}
width=${3:-640}
height=${4:-480}
rounds=${5:-2}
shift $(($# < 5 ? $# : 5))
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 2 4 8 14)
short=20
source "$(dirname "$0")/timed_demo.sh"
check_run_arguments worker_scaling "$frames" "$short" "$width" "$height" "$rounds" "${counts[@]}" -- "$program"
for n in "${counts[@]}"; do
  [ "$n" -le 256 ] || { echo "worker_scaling: '$n' workers is more than 256" >&2; exit 2; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
: >"$dir/none.keys"

# "fps cpu-ms-per-frame" of one path (single or parallel:N).
measure() {
  demo_rate "$dir" "$frames" "$short" env VANTREL_RASTER="$1" VANTREL_BACKEND=headless \
    VANTREL_KEYS="$dir/none.keys" "$program" "-WIDTH=$width" "-HEIGHT=$height"
}

echo "worker_scaling: ${width}x${height}, $frames frames a run, $rounds rounds, $(nproc) processors," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
declare -A best
for round in $(seq "$rounds"); do
  read -r single singleCpu <<<"$(measure single)"
  line="round $round: one thread $(printf '%.1f fps %.2f ms' "$single" "$singleCpu")"
  for n in "${counts[@]}"; do
    read -r fps cpu <<<"$(measure "parallel:$n")"
    line="$line, $n $(printf '%.1f fps %.2f ms' "$fps" "$cpu")"
    ratio=$(echo "$fps / $single" | bc -l)
    if [ -z "${best[$n]:-}" ] || [ "$(echo "$ratio > ${best[$n]}" | bc -l)" = 1 ]; then best[$n]=$ratio; fi
  done
  echo "$line"
done
printf "%-8s %22s\n" workers "fps / one thread (best)"
for n in "${counts[@]}"; do printf "%-8s %22.2f\n" "$n" "${best[$n]}"; done
