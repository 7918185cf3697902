#!/usr/bin/env bash
# Closing the window with the window manager's close button ends the program
# (SC_CLOSE), with exit status 0.
source "$(dirname "$0")/lib.sh"

e2e_start_display
e2e_start_program
window=$(e2e_window)
e2e_wait_ready
e2e_wait_for "frames in the window" e2e_client_changes "$window"
read -r x y w h < <(e2e_geometry "$window")
# openbox draws the close button at the right end of the title bar.
e2e_click $((x + w - 8)) $((y - 10))
status=$(e2e_wait_exit)
[ "$status" -eq 0 ] || fail "exit status $status"
e2e_log_has "Tarvex : End of program" || fail "no orderly end"
echo "PASS"
