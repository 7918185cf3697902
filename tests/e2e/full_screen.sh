#!/usr/bin/env bash
# Alt+Enter goes full screen: the window covers the whole screen, the 640 x 480
# mode's picture scaled to fit with its aspect kept (black bars above and below on
# a 1280 x 1024 screen), the buffering shows in the information line; Alt+Enter
# again comes back to a window exactly where it was.
source "$(dirname "$0")/lib.sh"

e2e_start_display 1280x1024x24
e2e_start_program
window=$(e2e_window)
e2e_wait_ready
sleep 1
geometry_before=$(e2e_geometry "$window")

covers_screen() { [ "$(e2e_geometry "$window")" = "0 0 1280 1024" ]; }
e2e_key alt+Return
e2e_until 10 covers_screen || fail "full screen does not cover the screen: $(e2e_geometry "$window")"
e2e_until 10 bash -c "[ \$(grep -c 'Initialising D3D' '$E2E_LOG') -ge 2 ]" || fail "no rebuild for full screen"
sleep 1
shot="$E2E_DIR/full.png"
e2e_shot "$shot"
# 640 x 480 at 2x is 1280 x 960: 32 black rows above and below.
[ "$(e2e_colours "$shot" 1280 32 0 0)" -eq 1 ] && [ "$(e2e_pixel "$shot" 640 10)" = "0 0 0" ] ||
  fail "no black bar above the picture"
[ "$(e2e_pixel "$shot" 640 1014)" = "0 0 0" ] || fail "no black bar below the picture"
[ "$(e2e_pixel "$shot" 640 512)" != "0 0 0" ] || [ "$(e2e_colours "$shot" 1280 960 0 32)" -gt 1 ] ||
  fail "no picture between the bars"
e2e_key Tab
e2e_until 5 grep -qE "^640x480x32 .* [SDT]B " "$E2E_LOG" || fail "the information line does not show full-screen buffering"

e2e_key alt+Return
back() { [ "$(e2e_geometry "$window")" = "$geometry_before" ]; }
e2e_until 10 back || fail "the window came back at $(e2e_geometry "$window"), was $geometry_before"
e2e_until 10 bash -c "[ \$(grep -c 'Initialising D3D' '$E2E_LOG') -ge 3 ]" || fail "no rebuild for the window"
sleep 1
read -r x y w h <<<"$geometry_before"
e2e_shot "$E2E_DIR/back.png"
[ "$(e2e_pixel "$E2E_DIR/back.png" $((x + 1)) $((y + 2)))" = "192 192 192" ] || fail "the menu bar did not come back"

e2e_key Escape
status=$(e2e_wait_exit 20)
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS: full screen and back to $geometry_before"
