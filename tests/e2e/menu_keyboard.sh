#!/usr/bin/env bash
# Menus by keyboard: Alt pressed and released alone highlights the bar, the arrows
# move to "Devices" and down its popup, Return picks; Escape backs out of a popup
# and then out of the bar without picking; F10 opens the bar too; Alt with a
# mnemonic letter opens that menu. Keys held for the menu never reach the program.
source "$(dirname "$0")/lib.sh"

e2e_start_display
e2e_start_program
window=$(e2e_window)
read -r x y w h < <(e2e_geometry "$window")
e2e_wait_ready
e2e_wait_for "frames in the window" e2e_client_changes "$window"
inits() { grep -c 'Initialising D3D' "$E2E_LOG"; }

# Alt, Right (Devices), Down (opens it on the driver), Down (the first device:
# the separator is skipped), Return.
e2e_key alt
e2e_key Right Down
e2e_wait_for "the Devices popup with its first item highlighted" \
  e2e_screen_pixel_is $((x + 60)) $((y + 19 + 3 + 8)) "0 0 128"
e2e_key Down Return
e2e_wait_for "Return to pick the device (a second set-up)" e2e_set_ups_at_least 2

# Escape twice leaves without a command; Tab then still reaches the program (the
# keys arrive in the order they were typed).
before=$(inits)
e2e_key F10 Down Escape Escape
e2e_key Tab
e2e_until "${E2E_WAIT:-60}" grep -qE ' fps$' "$E2E_LOG" || fail "the menu kept the keyboard after Escape"
[ "$(inits)" -eq "$before" ] || fail "backing out of the menu changed the set-up"

# Alt+B opens Buffering; Escape, Escape closes it again.
e2e_key alt+b
e2e_wait_for "Alt+B to open the Buffering popup" e2e_screen_pixel_is $((x + 120)) $((y + 19 + 3 + 40)) "192 192 192"
e2e_key Escape Escape Escape
status=$(e2e_wait_exit)
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS"
