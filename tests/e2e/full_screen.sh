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
e2e_wait_for "frames in the window" e2e_client_changes "$window"
geometry_before=$(e2e_geometry "$window")

covers_screen() { [ "$(e2e_geometry "$window")" = "0 0 1280 1024" ]; }
e2e_key alt+Return
e2e_wait_for "full screen to cover the screen (now $(e2e_geometry "$window"))" covers_screen
e2e_wait_for "Direct3D to be set up again for full screen" e2e_set_ups_at_least 2
shot="$E2E_DIR/full.png"
# 640 x 480 at 2x is 1280 x 960: 32 black rows above and below, the picture between.
bars_and_picture() {
  e2e_shot "$shot"
  [ "$(e2e_colours "$shot" 1280 32 0 0)" -eq 1 ] && [ "$(e2e_pixel "$shot" 640 10)" = "0 0 0" ] &&
    [ "$(e2e_pixel "$shot" 640 1014)" = "0 0 0" ] &&
    { [ "$(e2e_pixel "$shot" 640 512)" != "0 0 0" ] || [ "$(e2e_colours "$shot" 1280 960 0 32)" -gt 1 ]; }
}
e2e_wait_for "the picture between black bars above and below" bars_and_picture
e2e_key Tab
e2e_wait_for "an information line that shows full-screen buffering" grep -qE "^640x480x32 .* [SDT]B " "$E2E_LOG"

e2e_key alt+Return
back() { [ "$(e2e_geometry "$window")" = "$geometry_before" ]; }
e2e_until "${E2E_WAIT:-60}" back || fail "the window came back at $(e2e_geometry "$window"), was $geometry_before"
e2e_wait_for "Direct3D to be set up again for the window" e2e_set_ups_at_least 3
read -r x y w h <<<"$geometry_before"
e2e_wait_for "the menu bar to come back" e2e_screen_pixel_is $((x + 1)) $((y + 2)) "192 192 192"

e2e_key Escape
status=$(e2e_wait_exit)
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS: full screen and back to $geometry_before"
