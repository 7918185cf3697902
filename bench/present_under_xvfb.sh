#!/usr/bin/env bash
# Runs the copy-to-screen benchmark (bench_present, or the program given as $1) on a
# private Xvfb display of 1280 x 1024 at 24 bits, once with SDL's OpenGL renderer
# and once with its software renderer.
set -euo pipefail
bench=${1:-bench_present}
dir=$(mktemp -d)
: >"$dir/fd"
timeout -k 5 900 Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$dir/fd" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true; rm -rf "$dir"' EXIT
for _ in $(seq 100); do [ -s "$dir/fd" ] && break; sleep 0.1; done
[ -s "$dir/fd" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$dir/fd")" SDL_VIDEODRIVER=x11
for renderer in opengl software; do
  echo "== SDL renderer: $renderer"
  SDL_RENDER_DRIVER=$renderer timeout -k 5 300 "$bench"
done
