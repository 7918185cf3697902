#!/usr/bin/env bash
# Tab writes the information line; F12 writes a capture that holds exactly what the
# window shows. The program is frozen first by giving the focus to another window
# (an inactive program renders nothing), so the screen cannot move on between the
# screenshot and the capture; F12 is then sent to the program's window directly.
source "$(dirname "$0")/lib.sh"

e2e_start_display
mkdir -p "$E2E_DIR/captures"
e2e_start_program "-CAPTURE_DIR=$E2E_DIR/captures/"
window=$(e2e_window)
read -r x y w h < <(e2e_geometry "$window")
e2e_wait_ready
e2e_wait_for "Tab to write an information line with a frame rate" e2e_info_shows_frames
grep -qE '^[0-9]+x[0-9]+x[0-9]+ .* [0-9.]+ fps$' "$E2E_LOG" || fail "the information line is malformed"
grep -qE '^640x480x32 ' "$E2E_LOG" || fail "the information line does not give the 640 x 480 window"

e2e_focus_elsewhere
e2e_wait_for "the inactive program to stop drawing" e2e_client_still "$window"
e2e_shot "$E2E_DIR/screen.png"
timeout -k 2 10 convert "$E2E_DIR/screen.png" -crop "640x480+$x+$((y + 19))" +repage "$E2E_DIR/client.png"

timeout -k 2 10 xdotool key --window "$window" F12
capture="$E2E_DIR/captures/Screen00.bmp"
e2e_wait_for "F12 to write a capture" e2e_log_has "Screen capture successful"
[ -f "$capture" ] || fail "no $capture"
timeout -k 2 10 convert "$capture" "$E2E_DIR/capture.png"
size=$(timeout -k 2 10 identify -format "%wx%h" "$E2E_DIR/capture.png")
[ "$size" = "640x480" ] || fail "the capture is $size"
differing=$(timeout -k 2 20 compare -metric AE "$E2E_DIR/client.png" "$E2E_DIR/capture.png" null: 2>&1 || true)
[ "$differing" = "0" ] || fail "the capture differs from the screen in $differing pixels"

e2e_focus "$window"
e2e_key Escape
status=$(e2e_wait_exit)
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS: capture matches the screen"
