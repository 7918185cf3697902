#!/usr/bin/env bash
# vantrel, headless, in full screen. A capture holds the frame on screen: capture 6
# in full screen with one, two and three buffers is the same picture as capture 6
# in a window of the same size (every motion counts frames, so frame 6 is the same
# everywhere). Another program changing the display mode under the full-screen
# display does not end the run: everything is set up again and it goes on.
set -euo pipefail
program=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

fail() {
  echo "FAIL: $*"
  echo "--- debug output ---"
  tail -40 "$dir/debug.log"
  exit 1
}

capture() {
  local name=$1
  shift
  mkdir -p "$dir/$name"
  set +e
  VANTREL_BACKEND=headless timeout 300 "$program" -WIDTH=640 -HEIGHT=480 -AUTOKILL_TIME=7 -CAPTURE=6 \
    "-CAPTURE_DIR=$dir/$name/" "$@" 2>"$dir/debug.log"
  local status=$?
  set -e
  [ "$status" -eq 43 ] || fail "$name: exit status $status, expected 43"
  [ -f "$dir/$name/Screen00.bmp" ] || fail "$name: no capture"
}

capture window
for buffers in 1 2 3; do
  capture "full$buffers" -FULLSCREEN -BPP=32 "-BUFFER=$buffers"
  cmp -s "$dir/window/Screen00.bmp" "$dir/full$buffers/Screen00.bmp" ||
    fail "full screen with $buffers buffer(s): capture 6 is not the frame drawn sixth"
done

cat >"$dir/mode.keys" <<'KEYS'
3 display 800 600 16   # another program changes the display mode
KEYS
set +e
VANTREL_BACKEND=headless VANTREL_KEYS="$dir/mode.keys" timeout 300 "$program" -FULLSCREEN -AUTOKILL_TIME=8 \
  2>"$dir/debug.log"
status=$?
set -e
[ "$status" -eq 43 ] || fail "mode change: exit status $status, expected 43"
grep -q '^Tarvex : Display mode has changed, recreating D3D$' "$dir/debug.log" || fail "mode change: no rebuild line"
! grep -q 'ERROR' "$dir/debug.log" || fail "mode change: an error line was written"
! grep -q 'message box' "$dir/debug.log" || fail "mode change: a message box was shown"
echo "PASS"
