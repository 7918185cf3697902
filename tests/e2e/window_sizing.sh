#!/usr/bin/env bash
# What the user does to the window frame reaches the program as on Windows:
# minimising stops the frames (SC_MINIMIZE) and restoring resumes them without a
# rebuild; dragging the window bigger than the program allows ends at its limit
# (WM_SIZING: 1024 x 768 client at most), smaller at 128 x 128, each size rebuilt
# once; moving the window moves the client area the program draws into.
source "$(dirname "$0")/lib.sh"

e2e_start_display 1280x1024x24
e2e_start_program
window=$(e2e_window)
e2e_wait_ready
sleep 1
inits() { grep -c 'Initialising D3D' "$E2E_LOG"; }
client_changes() {  # whether the client area's picture changes over half a second
  local cx cy cw ch
  read -r cx cy cw ch < <(e2e_geometry "$window")
  e2e_shot "$E2E_DIR/c0.png"; sleep 0.5; e2e_shot "$E2E_DIR/c1.png"
  local region="${cw}x$((ch - 19))+$cx+$((cy + 19))"
  timeout -k 2 10 convert "$E2E_DIR/c0.png" -crop "$region" +repage "$E2E_DIR/k0.png"
  timeout -k 2 10 convert "$E2E_DIR/c1.png" -crop "$region" +repage "$E2E_DIR/k1.png"
  awk -v d="$(e2e_difference "$E2E_DIR/k0.png" "$E2E_DIR/k1.png")" 'BEGIN { exit !(d > 0) }'
}
before=$(inits)

timeout -k 2 10 xdotool windowminimize --sync "$window" || fail "could not minimise"
sleep 1
timeout -k 2 10 xdotool windowactivate --sync "$window" 2>/dev/null || timeout -k 2 10 xdotool windowmap "$window"
sleep 1
[ "$(inits)" -eq "$before" ] || fail "restoring a window rebuilt Direct3D"
e2e_until 5 client_changes || fail "frames did not resume after the restore"

sized() { [ "$(e2e_geometry "$window" | cut -d' ' -f3-)" = "$1" ]; }
timeout -k 2 10 xdotool windowsize "$window" 1500 1000 || fail "could not size the window"
e2e_until 10 sized "1024 787" || fail "a drag past the limit gave $(e2e_geometry "$window"), expected 1024 x (768 + 19)"
e2e_until 10 bash -c "[ \$(grep -c 'Initialising D3D' '$E2E_LOG') -gt $before ]" || fail "no rebuild at the new size"
sleep 1
e2e_key Tab
e2e_until 5 e2e_log_has "1024x768x32 " || fail "the program does not render at 1024 x 768"

timeout -k 2 10 xdotool windowsize "$window" 60 40 || fail "could not size the window"
e2e_until 10 sized "128 147" || fail "a drag below the limit gave $(e2e_geometry "$window"), expected 128 x (128 + 19)"
sleep 1

# The frame goes to 200, 150; the content lies inside it by the frame's border and
# caption. Until the move lands the window is still where it was placed (at the
# left edge), which must not count.
timeout -k 2 10 xdotool windowmove "$window" 200 150 || fail "could not move the window"
arrived() {
  read -r mx my _ _ < <(e2e_geometry "$window")
  [ "$mx" -ge 200 ] && [ "$mx" -le 220 ] && [ "$my" -ge 150 ] && [ "$my" -le 190 ]
}
e2e_until 10 arrived || fail "the window did not move to 200, 150: its content is at $(e2e_geometry "$window")"
e2e_until 5 client_changes || fail "after a move the window shows no frames"

e2e_key Escape
status=$(e2e_wait_exit 20)
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS"
