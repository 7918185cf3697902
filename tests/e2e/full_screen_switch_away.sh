#!/usr/bin/env bash
# Full screen survives the user switching away and back: another window taking the
# focus minimises the program (as an exclusive-mode program is on Windows), coming
# back restores full screen with at most one rebuild of Direct3D, and it stays
# there; the window manager's own minimise in full screen stays minimised. Escape
# works at once afterwards.
source "$(dirname "$0")/lib.sh"

e2e_start_display 1280x1024x24
e2e_start_program
window=$(e2e_window)
e2e_wait_ready
e2e_wait_for "frames in the window" e2e_client_changes "$window"
inits() { grep -c 'Initialising D3D' "$E2E_LOG"; }
covers_screen() { [ "$(e2e_geometry "$window")" = "0 0 1280 1024" ]; }
mapped() { timeout -k 2 10 xwininfo -id "$window" | grep -q "Map State: IsViewable"; }
unmapped() { ! mapped; }
# Stays full screen, with no rebuild past $1, for $2 seconds.
holds_full_screen() {
  local deadline=$((SECONDS + $2))
  while [ "$SECONDS" -lt "$deadline" ]; do
    mapped && covers_screen || return 1
    [ "$(inits)" -le "$1" ] || return 1
    sleep 0.2
  done
}

e2e_key alt+Return
e2e_until "${E2E_WAIT:-60}" covers_screen || fail "full screen does not cover the screen: $(e2e_geometry "$window")"
e2e_until "${E2E_WAIT:-60}" bash -c "[ \$(grep -c 'Initialising D3D' '$E2E_LOG') -ge 2 ]" || fail "no rebuild for full screen"
e2e_wait_for "frames in full screen" e2e_client_changes "$window"

# Another program's window takes the focus.
timeout -k 2 60 xmessage -geometry +100+100 "another program" &
E2E_PIDS+=($!)
e2e_until "${E2E_WAIT:-60}" unmapped || fail "the full-screen program was not minimised when another window took the focus"
sleep 1
unmapped || fail "the minimised program came back by itself"
before=$(inits)

# The user comes back to it.
timeout -k 2 10 xdotool windowactivate "$window" 2>/dev/null || true
e2e_until "${E2E_WAIT:-60}" mapped || fail "the program did not come back"
e2e_until "${E2E_WAIT:-60}" covers_screen || fail "back from another window, not full screen: $(e2e_geometry "$window")"
holds_full_screen $((before + 1)) 4 ||
  fail "coming back did not settle: $(($(inits) - before)) rebuilds, mapped: $(mapped && echo yes || echo no)"

# The window manager minimises it (its key or button): it stays minimised, and
# comes back as above.
before=$(inits)
timeout -k 2 10 xdotool windowminimize "$window" || fail "could not minimise"
e2e_until "${E2E_WAIT:-60}" unmapped || fail "the window manager's minimise did not minimise"
sleep 2
unmapped || fail "a minimise by the window manager bounced back"
timeout -k 2 10 xdotool windowactivate "$window" 2>/dev/null || true
e2e_until "${E2E_WAIT:-60}" covers_screen || fail "not full screen after the second restore"
holds_full_screen $((before + 1)) 3 || fail "the second restore did not settle: $(($(inits) - before)) rebuilds"

timeout -k 2 10 xdotool windowactivate --sync "$window" 2>/dev/null || true
e2e_key Escape
status=$(e2e_wait_exit 10)
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS: switched away and back twice, at most one rebuild each"
