#!/usr/bin/env bash
# A message box is modal and answered from the keyboard: on a machine whose desktop
# has 8 bits per pixel the program stops with its colour-depth box; Return answers
# it and the program ends with status 0.
source "$(dirname "$0")/lib.sh"

e2e_start_display
VANTREL_MACHINE=desktop8 e2e_start_program
# The box is SDL's own window: titled with the caption, without a window class.
find_box() { timeout -k 2 10 xwininfo -root -tree | awk '/"Tarvex": \(\)/ {print $1; exit}'; }
box=
has_box() { box=$(find_box); [ -n "$box" ]; }
e2e_wait_for "a message box" has_box
e2e_log_has "color depth of 8" || fail "the box is not the colour-depth box"
# Nothing is awaited here: the program must still be there a second later.
sleep 1
e2e_alive || fail "the program did not wait for an answer"
timeout -k 2 10 xdotool windowactivate --sync "$box" 2>/dev/null || true
e2e_key Return
status=$(e2e_wait_exit)
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS"
