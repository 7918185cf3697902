#!/usr/bin/env bash
# Two builds of the demonstration against each other, headless, in alternating
# rounds: the figures of a multi-core run on a shared or virtual machine move
# between runs (where the host puts the processors, what its other guests do),
# so one run of each says little. Each round runs both builds on the T&L HAL and
# on RGB Emulation, the builds in turn first, and the figures of each are the
# best and the median of the rounds.
#
#   bash bench/compare_builds.sh <before> <after> [frames] [rounds] [width] [height]   # 1000 6 640 480
#
# Run under taskset to measure a smaller machine: `taskset -c 0,1 bash
# bench/compare_builds.sh ...` gives a two-core machine's figures.
set -euo pipefail
before=${1:?usage: compare_builds.sh <before> <after> [frames] [rounds] [width] [height]}
after=${2:?usage: compare_builds.sh <before> <after> [frames] [rounds] [width] [height]}
frames=${3:-1000}
rounds=${4:-6}
width=${5:-640}
height=${6:-480}
short=20
source "$(dirname "$0")/timed_demo.sh"
check_run_arguments compare_builds "$frames" "$short" "$rounds" "$width" "$height" -- "$before" "$after"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
: >"$dir/none.keys"

# "fps cpu-ms-per-frame" of one build on one device (options "" or -RGBDEVICE).
measure() {
  demo_rate "$dir" "$frames" "$short" env VANTREL_BACKEND=headless VANTREL_KEYS="$dir/none.keys" \
    "$1" $2 "-WIDTH=$width" "-HEIGHT=$height"
}

echo "compare_builds: ${width}x${height}, $frames frames a run, $rounds rounds, $(nproc) processors," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
names=(before after)
programs=("$before" "$after")
for round in $(seq 1 "$rounds"); do
  order=(0 1)
  [ $((round % 2)) -eq 0 ] && order=(1 0)
  line="round $round:"
  for i in "${order[@]}"; do
    for device in hal rgb; do
      options=""
      [ "$device" = rgb ] && options=-RGBDEVICE
      read -r fps cpu <<<"$(measure "${programs[$i]}" "$options")"
      echo "$fps $cpu" >>"$dir/${names[$i]}.$device"
      line+=$(printf " %s %s %.1f fps %.2f ms," "${names[$i]}" "$device" "$fps" "$cpu")
    done
  done
  echo "${line%,}"
done

# best and median of column 1 (frames per second: the highest is best) and
# column 2 (processor time a frame: the lowest is best) of a file.
summary() {
  sort -g -k1,1 "$1" | awk '{ f[NR] = $1 } END { printf "%.1f %.1f ", f[NR], NR % 2 ? f[(NR + 1) / 2] : (f[NR / 2] + f[NR / 2 + 1]) / 2 }'
  sort -g -k2,2 "$1" | awk '{ c[NR] = $2 } END { printf "%.3f %.3f\n", c[1], NR % 2 ? c[(NR + 1) / 2] : (c[NR / 2] + c[NR / 2 + 1]) / 2 }'
}
printf "%-7s %-14s %9s %9s %13s %13s\n" build device "best fps" "median" "best cpu/f" "median"
for name in before after; do
  for device in hal rgb; do
    read -r fb fm cb cm <<<"$(summary "$dir/$name.$device")"
    label="T&L HAL"
    [ "$device" = rgb ] && label="RGB Emulation"
    printf "%-7s %-14s %9.1f %9.1f %11.3fms %11.3fms\n" "$name" "$label" "$fb" "$fm" "$cb" "$cm"
    echo "$fb $fm $cb $cm" >"$dir/$name.$device.sum"
  done
done
ratio() { echo "$1 / $2" | bc -l; }
read -r bhb bhm _ _ <"$dir/before.hal.sum"
read -r brb brm _ _ <"$dir/before.rgb.sum"
read -r ahb ahm _ _ <"$dir/after.hal.sum"
read -r arb arm _ _ <"$dir/after.rgb.sum"
printf "after / before, T&L HAL fps: best %.3f, median %.3f; RGB Emulation fps: best %.3f, median %.3f\n" \
  "$(ratio "$ahb" "$bhb")" "$(ratio "$ahm" "$bhm")" "$(ratio "$arb" "$brb")" "$(ratio "$arm" "$brm")"
printf "T&L HAL / RGB Emulation fps: before best %.2f, median %.2f; after best %.2f, median %.2f\n" \
  "$(ratio "$bhb" "$brb")" "$(ratio "$bhm" "$brm")" "$(ratio "$ahb" "$arb")" "$(ratio "$ahm" "$arm")"
