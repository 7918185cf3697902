#!/usr/bin/env bash
# The menus after the user drags the window's corner: the first Alt+F opens File
# (on its first item), Escape twice closes it without ending the program, and only
# the Escape after that is the program's Exit.
source "$(dirname "$0")/lib.sh"

e2e_start_display 1280x1024x24
e2e_start_program
window=$(e2e_window)
e2e_wait_ready
sleep 1
inits() { grep -c 'Initialising D3D' "$E2E_LOG"; }
before=$(inits)

# Drag the frame's bottom-right corner 120 x 90 further with the mouse.
read -r x y w h < <(e2e_geometry "$window")
timeout -k 2 10 xdotool mousemove --sync $((x + w + 1)) $((y + h + 1)) mousedown 1
for step in 1 2 3 4 5 6; do
  timeout -k 2 10 xdotool mousemove --sync $((x + w + 1 + 20 * step)) $((y + h + 1 + 15 * step))
  sleep 0.1
done
timeout -k 2 10 xdotool mouseup 1
# A window manager that does not take the corner drag still resizes on request.
if ! e2e_until 10 bash -c "[ \$(grep -c 'Initialising D3D' '$E2E_LOG') -gt $before ]"; then
  timeout -k 2 10 xdotool windowsize "$window" $((w + 120)) $((h + 90))
  e2e_until 10 bash -c "[ \$(grep -c 'Initialising D3D' '$E2E_LOG') -gt $before ]" || fail "the resize did not rebuild"
fi
sleep 1
read -r x y w h < <(e2e_geometry "$window")
# openbox keeps the keyboard on its own window after a drag on the frame; the user
# gives it back to the program as anyone would.
timeout -k 2 10 xdotool mousemove --sync $((x + w / 2)) $((y + h / 2))
timeout -k 2 10 xdotool windowactivate --sync "$window" 2>/dev/null || true
sleep 0.5

e2e_key alt+f
sleep 0.5
e2e_shot "$E2E_DIR/file.png"
[ "$(e2e_pixel "$E2E_DIR/file.png" $((x + 12)) $((y + 19 + 3 + 8)))" = "0 0 128" ] ||
  fail "the first Alt+F after a resize did not open File on its first item"
e2e_key Escape Escape
sleep 1
e2e_alive || fail "Escape in the menu ended the program"
e2e_shot "$E2E_DIR/closed.png"
[ "$(e2e_pixel "$E2E_DIR/closed.png" $((x + 12)) $((y + 19 + 3 + 8)))" != "192 192 192" ] ||
  fail "the File popup is still shown after two Escapes"
e2e_key Escape
status=$(e2e_wait_exit 20)
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS"
