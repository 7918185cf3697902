#!/usr/bin/env bash
# What the user does to the window frame reaches the program as on Windows:
# minimising stops the frames (SC_MINIMIZE), and the program then waits for the
# window's events instead of polling (its processor time over three seconds is
# printed; the bound, a quarter of a core over the wall time measured, is far
# above what waiting costs and far below what polling costs); restoring resumes them without a rebuild; dragging the window bigger than the program allows ends at its limit
# (WM_SIZING: 1024 x 768 client at most), smaller at 128 x 128, each size rebuilt
# once; moving the window moves the client area the program draws into.
source "$(dirname "$0")/lib.sh"

e2e_start_display 1280x1024x24
e2e_start_program
window=$(e2e_window)
e2e_wait_ready
e2e_wait_for "frames in the window" e2e_client_changes "$window"
inits() { grep -c 'Initialising D3D' "$E2E_LOG"; }
map_state() { timeout -k 2 10 xwininfo -id "$window" | awk '/Map State:/ {print $NF}'; }
is_map_state() { [ "$(map_state)" = "$1" ]; }
before=$(inits)

timeout -k 2 10 xdotool windowminimize --sync "$window" || fail "could not minimise"
e2e_wait_for "the window to be minimised (unmapped)" is_map_state IsUnMapped
pid=$(timeout -k 2 10 xdotool getwindowpid "$window") || fail "the window names no process"
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
ticks_per_second=$(getconf CLK_TCK)
started_ms=$(($(date +%s%N) / 1000000))
ticks_before=$(cpu_ticks)
sleep 3
ticks_used=$(($(cpu_ticks) - ticks_before))
wall_ms=$(($(date +%s%N) / 1000000 - started_ms))
echo "minimised for $wall_ms ms: $ticks_used ticks of processor time ($ticks_per_second per second)"
[ $((ticks_used * 1000 * 4)) -le $((wall_ms * ticks_per_second)) ] ||
  fail "used $ticks_used ticks in $wall_ms ms while minimised"
timeout -k 2 10 xdotool windowactivate --sync "$window" 2>/dev/null || timeout -k 2 10 xdotool windowmap "$window"
e2e_wait_for "the window to be shown again" is_map_state IsViewable
e2e_wait_for "frames to resume after the restore" e2e_client_changes "$window"
[ "$(inits)" -eq "$before" ] || fail "restoring a window rebuilt Direct3D"

sized() { [ "$(e2e_geometry "$window" | cut -d' ' -f3-)" = "$1" ]; }
timeout -k 2 10 xdotool windowsize "$window" 1500 1000 || fail "could not size the window"
e2e_until "${E2E_WAIT:-60}" sized "1024 787" ||
  fail "a drag past the limit gave $(e2e_geometry "$window"), expected 1024 x (768 + 19)"
e2e_wait_for "Direct3D to be set up again at the new size" e2e_set_ups_at_least $((before + 1))
e2e_key Tab
e2e_wait_for "an information line that shows 1024 x 768" e2e_log_has "1024x768x32 "

timeout -k 2 10 xdotool windowsize "$window" 60 40 || fail "could not size the window"
e2e_until "${E2E_WAIT:-60}" sized "128 147" ||
  fail "a drag below the limit gave $(e2e_geometry "$window"), expected 128 x (128 + 19)"

# The frame goes to 200, 150; the content lies inside it by the frame's border and
# caption. Until the move lands the window is still where it was placed (at the
# left edge), which must not count.
timeout -k 2 10 xdotool windowmove "$window" 200 150 || fail "could not move the window"
arrived() {
  read -r mx my _ _ < <(e2e_geometry "$window")
  [ "$mx" -ge 200 ] && [ "$mx" -le 220 ] && [ "$my" -ge 150 ] && [ "$my" -le 190 ]
}
e2e_until "${E2E_WAIT:-60}" arrived ||
  fail "the window did not move to 200, 150: its content is at $(e2e_geometry "$window")"
e2e_wait_for "frames in the window after the move" e2e_client_changes "$window"

e2e_key Escape
status=$(e2e_wait_exit)
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS"
