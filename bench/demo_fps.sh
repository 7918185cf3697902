#!/usr/bin/env bash
# Frames per second of the whole demonstration, headless (no vertical-blank wait),
# on each Direct3D device at 640 x 480 and 1024 x 768 in a window.
#
#   bash bench/demo_fps.sh <vantrel> [frames]
#
# Each figure is (frames - 20) / (time of a run of `frames` frames - time of a
# run of 20), so start-up and set-up do not count. The runs use the real clock:
# other work on the machine lowers the figures, so the load average and the CPU
# time the program got are printed with them, and every figure is also given as
# a ratio to the first one (T&L HAL, 640 x 480), measured in the same run. The last
# lines are the machine's own baselines for the parallel device: the frames per
# second of the one-thread device run once per processor side by side, as a
# multiple of those of one run alone, and (with bench_core_handover built beside
# the program) the speed at which two processors work on memory in turn.
set -euo pipefail
program=${1:?usage: demo_fps.sh <vantrel> [frames]}
frames=${2:-2000}
short=20
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# The Devices menu of the default machine lists RGB Emulation, Reference
# Rasterizer, Direct3D HAL and Direct3D T&L HAL; the HAL is picked from it at
# start (a set-up more, before the first frame counted).
echo "0 menu 29822" >"$dir/hal.keys"
: >"$dir/none.keys"

devices=("T&L HAL|none|" "HAL|hal|" "RGB Emulation|none|-RGBDEVICE" "Reference|none|-REFDEVICE")
sizes=("640 480" "1024 768")

source "$(dirname "$0")/timed_demo.sh"

# "wall cpu" seconds of one run with key script `keys`; `tag` (optional) keeps
# the files of runs made at the same time apart.
timed_run() {
  local keys=$1 options=$2 count=$3 tag=${4:-}
  timed_demo "$dir" "$tag" "$count" env VANTREL_BACKEND=headless VANTREL_KEYS="$dir/$keys.keys" "$program" $options
}

echo "demo_fps: $frames frames a run, $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-14s %-10s %9s %9s %12s %8s\n" device size fps ratio "cpu/frame" "cpu use"
baseline=""
for device in "${devices[@]}"; do
  IFS='|' read -r name keys options <<<"$device"
  for size in "${sizes[@]}"; do
    read -r width height <<<"$size"
    opts="$options -WIDTH=$width -HEIGHT=$height"
    read -r wallShort cpuShort <<<"$(timed_run "$keys" "$opts" "$short")"
    read -r wallLong cpuLong <<<"$(timed_run "$keys" "$opts" "$frames")"
    wall=$(echo "$wallLong - $wallShort" | bc -l)
    cpu=$(echo "$cpuLong - $cpuShort" | bc -l)
    fps=$(echo "($frames - $short) / $wall" | bc -l)
    [ -n "$baseline" ] || baseline=$fps
    printf "%-14s %-10s %9.1f %9.2f %10.2fms %7.0f%%\n" "$name" "${width}x${height}" "$fps" \
      "$(echo "$fps / $baseline" | bc -l)" "$(echo "1000 * $cpu / ($frames - $short)" | bc -l)" \
      "$(echo "100 * $cpu / $wall" | bc -l)"
  done
done
# What the machine's cores give work that shares nothing, in the same period: the
# one-thread device alone, then one copy of it per processor side by side; the
# ratio of the frames drawn per second by all copies together to those of the one
# alone. Compare the T&L HAL / RGB Emulation ratio above with it: cores that slow
# each other down (shared caches, power, a host's other guests) lower both.
cores=$(nproc)
if [ "$cores" -gt 1 ]; then
  rgb="-RGBDEVICE -WIDTH=640 -HEIGHT=480"
  read -r alone _ <<<"$(timed_run none "$rgb" "$frames")"
  for i in $(seq 1 "$cores"); do timed_run none "$rgb" "$frames" ".$i" >"$dir/side.$i" & done
  wait
  together=0
  for i in $(seq 1 "$cores"); do
    read -r wall _ <"$dir/side.$i"
    together=$(echo "$together + 1 / $wall" | bc -l)
  done
  printf "machine: %d one-thread runs side by side draw %.2fx the frames of one alone\n" "$cores" \
    "$(echo "$together * $alone" | bc -l)"
fi
# The other half of the machine's limit: what it costs the two processors to
# work on memory the other one just worked on (the multi-core device's bands
# move between its threads), from the build's own benchmark when it is there.
handover="$(dirname "$program")/../bench/bench_core_handover"
if [ "$cores" -gt 1 ] && [ -x "$handover" ]; then
  "$handover" 200 | awk '/KiB/ { size = $1 " " $2; ratio = $NF }
    END { if (size != "") printf "machine: %s handed between two processors in turn is worked on at %sx the speed of one\n", size, ratio }' ||
    echo "machine: the handover benchmark did not run"
fi
echo "demo_fps: load average afterwards $(cut -d' ' -f1-3 /proc/loadavg)"
