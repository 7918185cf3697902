#!/usr/bin/env bash
# The program opens a real window: the client area at 640 x 480 with our menu bar
# above it (its labels drawn), the program's picture in the client area, the title
# set; Escape ends the program with exit status 0.
source "$(dirname "$0")/lib.sh"

e2e_start_display
e2e_start_program
window=$(e2e_window)
read -r x y w h < <(e2e_geometry "$window")
[ "$w" -eq 640 ] || fail "window content is $w wide, expected the client's 640"
[ "$h" -eq $((480 + 19)) ] || fail "window content is $h high, expected 480 and the 19-pixel menu bar"
e2e_wait_ready
shot="$E2E_DIR/window.png"
# The client area holds the program's picture, not the bar's grey.
picture_shown() {
  e2e_shot "$shot"
  [ "$(e2e_pixel "$shot" $((x + 320)) $((y + 19 + 240)))" != "192 192 192" ]
}
e2e_wait_for "the program's picture in the client area" picture_shown
# The bar: the face grey at its left end, and dark label pixels on it.
[ "$(e2e_pixel "$shot" $((x + 1)) $((y + 2)))" = "192 192 192" ] || fail "no menu bar at the top of the window"
[ "$(e2e_colours "$shot" 200 17 "$x" $((y + 1)))" -ge 2 ] || fail "the menu bar has no labels"
title=$(timeout -k 2 10 xdotool getwindowname "$window")
[ -n "$title" ] || fail "the window has no title"

e2e_key Escape
status=$(e2e_wait_exit)
[ "$status" -eq 0 ] || fail "Escape ended the program with status $status, expected 0"
e2e_log_has "Tarvex : End of program" || fail "no orderly end"
echo "PASS: window '$title' at $x,$y ${w}x${h}"
