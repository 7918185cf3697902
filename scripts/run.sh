#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo: in a real window when there is
# a display, otherwise headless for a few hundred frames with a capture to look at.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build >/dev/null
program=build/app/vantrel

if [ "${VANTREL_BACKEND:-}" != "headless" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec "$program" "$@"
fi

out=${VANTREL_CAPTURE_DIR:-$PWD/captures}
mkdir -p "$out"
echo "No display here: running the demo headless for 300 frames."
set +e
start=$(date +%s.%N)
VANTREL_BACKEND=headless "$program" -AUTOKILL_TIME=300 -CAPTURE=299 "-CAPTURE_DIR=\"$out/\"" "$@" 2>"$out/debug.log"
status=$?
end=$(date +%s.%N)
set -e
if [ "$status" -ne 43 ]; then
  echo "The demo ended with status $status (expected 43, the auto-kill's 555); see $out/debug.log"
  exit 1
fi
fps=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.0f", 301 / (e - s) }')
capture=$(ls -t "$out"/Screen*.bmp | head -n 1)
echo "Rendered 301 frames at about $fps frames per second (whole run, start-up included)."
echo "Capture of the last frame: $capture"
echo "Debug output: $out/debug.log"
