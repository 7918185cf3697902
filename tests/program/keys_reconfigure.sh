#!/usr/bin/env bash
# vantrel, headless, steered by a key script: Alt+Enter to full screen, triple
# a buffering change from the menu, the Z-buffer key, the information line, Alt+Enter back
# to a window, the Z-buffer key again, and Escape. Every command rebuilds Direct3D
# live; the run must end with exit code 0 and no error line.
set -euo pipefail
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

cat >"$dir/steer.keys" <<'KEYS'
5 alt RETURN      # full screen at the window's size (640 x 480 at the desktop's 32 bits)
10 menu 39820     # Buffering > Single Buffer (a change whatever the application starts with)
15 press F5       # Z-buffer switched
20 press TAB      # information line, full screen
25 alt RETURN     # back to the window
30 press F5       # Z-buffer switched back
35 press TAB      # information line, window
40 press ESCAPE
KEYS

set +e
VANTREL_BACKEND=headless VANTREL_KEYS="$dir/steer.keys" "$program" 2>"$dir/debug.log"
status=$?
set -e

fail() {
  echo "FAIL: $*"
  echo "--- debug output ---"
  cat "$dir/debug.log"
  exit 1
}

[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
setups=$(grep -c '^\*\* Tarvex Initialising D3D \*\*$' "$dir/debug.log" || true)
[ "$setups" -eq 6 ] || fail "$setups set-ups, expected 6 (start and five commands)"
grep -Eq '^640x480x32  [Z ]  SB   [0-9]+ fps$' "$dir/debug.log" || fail "no full-screen information line"
grep -Eq '^640x480x32  [Z ]     [0-9]+ fps$' "$dir/debug.log" || fail "no window information line"
# The Z-buffer was switched twice: the two lines show it both ways.
z1=$(grep -E '^640x480x32  [Z ]  ' "$dir/debug.log" | head -1 | cut -c13)
z2=$(grep -E '^640x480x32  [Z ]  ' "$dir/debug.log" | tail -1 | cut -c13)
[ "$z1" != "$z2" ] || fail "the Z-buffer key did not change the Z-buffer"
grep -q '^Tarvex : End of program$' "$dir/debug.log" || fail "no end-of-program line"
! grep -q 'ERROR' "$dir/debug.log" || fail "an error line was written"
! grep -q 'message box' "$dir/debug.log" || fail "a message box was shown"
echo "PASS"
