#!/usr/bin/env bash
# On a 16-bit desktop the screen memory holds 5-6-5 pixels, converted for the real
# screen: every shown colour is a widened 5-6-5 colour (the high bits of each
# channel repeated into its low bits), in the window and in a 16-bit full-screen
# mode alike; the capture (F12, with the program frozen) matches the window.
source "$(dirname "$0")/lib.sh"

# True when every colour of the picture's region W H X Y is a widened 5-6-5 one.
widened565() {
  timeout -k 2 30 convert "$1" -crop "$2x$3+$4+$5" +repage -unique-colors -depth 8 txt:- | tail -n +2 |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
    awk '{ if ($1 % 8 != int($1 / 32) || $3 % 8 != int($3 / 32) || $2 % 4 != int($2 / 64)) bad++ }
         END { exit (NR == 0 || bad > 0) }'
}

e2e_start_display 1280x1024x24
mkdir -p "$E2E_DIR/captures"
VANTREL_MACHINE=desktop16 e2e_start_program "-CAPTURE_DIR=$E2E_DIR/captures/"
window=$(e2e_window)
read -r x y w h < <(e2e_geometry "$window")
e2e_wait_ready
e2e_key Tab
e2e_wait_for "an information line that shows a 16-bit desktop" e2e_log_has "x16 "

e2e_focus_elsewhere
e2e_wait_for "the inactive program to stop drawing" e2e_client_still "$window"
e2e_shot "$E2E_DIR/window.png"
widened565 "$E2E_DIR/window.png" 640 480 "$x" $((y + 19)) || fail "the window shows colours that are not 5-6-5"
timeout -k 2 10 convert "$E2E_DIR/window.png" -crop "640x480+$x+$((y + 19))" +repage "$E2E_DIR/client.png"
timeout -k 2 10 xdotool key --window "$window" F12
e2e_wait_for "F12 to write a capture" e2e_log_has "Screen capture successful"
timeout -k 2 10 convert "$E2E_DIR/captures/Screen00.bmp" "$E2E_DIR/capture.png"
# The capture may widen 5-6-5 to 8 bits its own way: allow the low bits.
differing=$(timeout -k 2 20 compare -fuzz 3% -metric AE "$E2E_DIR/client.png" "$E2E_DIR/capture.png" null: 2>&1 || true)
[ "$differing" = "0" ] || fail "the capture differs from the window in $differing pixels"

e2e_focus "$window"
e2e_key alt+Return
covers_screen() { [ "$(e2e_geometry "$window")" = "0 0 1280 1024" ]; }
e2e_wait_for "full screen" covers_screen
e2e_wait_for "Direct3D to be set up again for full screen" e2e_set_ups_at_least 2
e2e_key Tab
e2e_wait_for "an information line that shows a 16-bit full-screen mode" grep -qE "^640x480x16 .* [SDT]B " "$E2E_LOG"
full_picture() {
  e2e_shot "$E2E_DIR/full.png"
  [ "$(e2e_pixel "$E2E_DIR/full.png" 640 512)" != "0 0 0" ] || [ "$(e2e_colours "$E2E_DIR/full.png" 1280 960 0 32)" -gt 1 ]
}
e2e_wait_for "a picture in full screen" full_picture
widened565 "$E2E_DIR/full.png" 1280 960 0 32 || fail "full screen shows colours that are not 5-6-5"

e2e_key Escape
status=$(e2e_wait_exit)
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS"
