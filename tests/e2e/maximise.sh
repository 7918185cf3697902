#!/usr/bin/env bash
# Maximising the window (a double click on openbox's title bar) gives the largest
# window the program allows (1024 x 768 client area, the limit its WM_SIZING
# holds a drag to), drawn edge to edge with the menu bar on top, not a screen-sized
# frame with the picture in a corner; maximising again restores the old size.
source "$(dirname "$0")/lib.sh"

e2e_start_display 1280x1024x24
e2e_start_program
window=$(e2e_window)
e2e_wait_ready
e2e_wait_for "frames in the window" e2e_client_changes "$window"
geometry_before=$(e2e_geometry "$window")
read -r x y w h <<<"$geometry_before"
inits() { grep -c 'Initialising D3D' "$E2E_LOG"; }
before=$(inits)

toggle_maximise() {
  read -r x y w _ < <(e2e_geometry "$window")
  # The title bar lies just above the content.
  timeout -k 2 10 xdotool mousemove --sync $((x + w / 2)) $((y - 8)) click --repeat 2 --delay 80 1
}
sized() { [ "$(e2e_geometry "$window" | cut -d' ' -f3-)" = "$1" ]; }

toggle_maximise
e2e_until "${E2E_WAIT:-60}" sized "1024 787" || fail "maximised to $(e2e_geometry "$window"), expected 1024 x (768 + 19)"
e2e_until "${E2E_WAIT:-60}" bash -c "[ \$(grep -c 'Initialising D3D' '$E2E_LOG') -gt $before ]" || fail "no rebuild at the maximised size"
e2e_key Tab
e2e_until "${E2E_WAIT:-60}" e2e_log_has "1024x768x32 " || fail "the program does not render at 1024 x 768 when maximised"
read -r x y w h < <(e2e_geometry "$window")
shot="$E2E_DIR/max.png"
e2e_shot "$shot"
[ "$(e2e_pixel "$shot" $((x + 1)) $((y + 2)))" = "192 192 192" ] || fail "no menu bar at the top of the maximised window"
# The picture reaches every edge: no black band along the right or the bottom.
[ "$(e2e_colours "$shot" 4 $((h - 19)) $((x + w - 4)) $((y + 19)))" -gt 1 ] || fail "a band along the right edge"
[ "$(e2e_colours "$shot" "$w" 4 "$x" $((y + h - 4)))" -gt 1 ] || fail "a band along the bottom edge"

toggle_maximise
e2e_until "${E2E_WAIT:-60}" sized "$(cut -d' ' -f3- <<<"$geometry_before")" ||
  fail "un-maximised to $(e2e_geometry "$window"), was $geometry_before"

e2e_key Escape
status=$(e2e_wait_exit 20)
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS: maximised to the program's limit and back"
