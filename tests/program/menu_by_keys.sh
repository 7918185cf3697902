#!/usr/bin/env bash
# vantrel, headless, working its menu bar by the keyboard as a user would: Alt
# alone highlights the bar, the arrows walk to Buffering and down its popup (over
# the separator under VSync) to the Z-buffer item, Return picks it. The Z-buffer
# switch rebuilds Direct3D once; the keys held for the menu never reach the
# program (Escape inside the menu only closes it), and the Escape after it ends
# the run with exit code 0.
set -euo pipefail
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

cat >"$dir/menu.keys" <<'KEYS'
5 press TAB        # information line before
6 press ALT        # the bar, File highlighted
7 press RIGHT      # Devices
8 press RIGHT      # Buffering
9 press DOWN       # its popup, on VSync
10 press DOWN      # Z Buffer
11 press RETURN    # picked
20 press TAB       # information line after
25 alt B           # Buffering again, by its mnemonic
26 press ESCAPE    # closes the popup
27 press ESCAPE    # leaves the bar; nothing is picked
30 press TAB
35 press ESCAPE    # now the program's: Exit
KEYS

set +e
VANTREL_BACKEND=headless VANTREL_KEYS="$dir/menu.keys" "$program" -AUTOKILL_TIME=200 2>"$dir/debug.log"
status=$?
set -e

fail() {
  echo "FAIL: $*"
  echo "--- debug output ---"
  cat "$dir/debug.log"
  exit 1
}

[ "$status" -eq 0 ] || fail "exit status $status, expected 0 (43 is the auto-kill: the last Escape was lost)"
setups=$(grep -c '^\*\* Tarvex Initialising D3D \*\*$' "$dir/debug.log" || true)
[ "$setups" -eq 2 ] || fail "$setups set-ups, expected 2 (start and the Z-buffer item)"
lines=$(grep -E ' fps$' "$dir/debug.log" || true)
[ "$(echo "$lines" | wc -l)" -eq 3 ] || fail "expected three information lines, got: $lines"
z1=$(echo "$lines" | sed -n 1p | cut -c13)
z2=$(echo "$lines" | sed -n 2p | cut -c13)
z3=$(echo "$lines" | sed -n 3p | cut -c13)
[ "$z1" != "$z2" ] || fail "the menu did not switch the Z-buffer"
[ "$z2" = "$z3" ] || fail "backing out of the menu changed the Z-buffer"
grep -q '^Tarvex : End of program$' "$dir/debug.log" || fail "no end-of-program line"
! grep -q 'ERROR' "$dir/debug.log" || fail "an error line was written"
echo "PASS"
