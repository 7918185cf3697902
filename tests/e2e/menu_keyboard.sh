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
sleep 1
inits() { grep -c 'Initialising D3D' "$E2E_LOG"; }

# Alt, Right (Devices), Down (opens it on the driver), Down (the first device:
# the separator is skipped), Return.
e2e_key alt
e2e_key Right Down
sleep 0.3
e2e_shot "$E2E_DIR/open.png"
[ "$(e2e_pixel "$E2E_DIR/open.png" $((x + 60)) $((y + 19 + 3 + 8)))" = "0 0 128" ] ||
  fail "the popup's first item is not highlighted"
e2e_key Down Return
e2e_until 10 bash -c "[ \$(grep -c 'Initialising D3D' '$E2E_LOG') -ge 2 ]" || fail "Return did not pick the device"

# Escape twice leaves without a command; Tab then still reaches the program.
e2e_key F10 Down Escape Escape
sleep 0.5
before=$(inits)
e2e_key Tab
e2e_until 5 grep -qE ' fps$' "$E2E_LOG" || fail "the menu kept the keyboard after Escape"
[ "$(inits)" -eq "$before" ] || fail "backing out of the menu changed the set-up"

# Alt+B opens Buffering; Escape, Escape closes it again.
e2e_key alt+b
sleep 0.3
e2e_shot "$E2E_DIR/buffering.png"
[ "$(e2e_pixel "$E2E_DIR/buffering.png" $((x + 120)) $((y + 19 + 3 + 40)))" = "192 192 192" ] ||
  fail "Alt+B did not open the Buffering popup"
e2e_key Escape Escape
sleep 0.3
e2e_key Escape
status=$(e2e_wait_exit 20)
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS"
