#!/usr/bin/env bash
# The menus after the user drags the window's corner with the mouse: the window
# keeps the focus, the first Alt+F opens File (on its first item), Escape twice
# closes it without ending the program, and only the Escape after that is the
# program's Exit.
source "$(dirname "$0")/lib.sh"

e2e_start_display 1280x1024x24
e2e_start_program
window=$(e2e_window)
e2e_wait_ready
e2e_wait_for "frames in the window" e2e_client_changes "$window"
e2e_wait_for "the window to have the focus" e2e_has_focus "$window"
before=$(grep -c 'Initialising D3D' "$E2E_LOG")

# The window manager's frame around the content: left, right, top, bottom. Its
# bottom-right corner is the grip a user drags.
read -r _ right _ bottom < <(timeout -k 2 10 xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
[ -n "$bottom" ] || fail "the window manager reports no frame extents"
read -r x y w h < <(e2e_geometry "$window")
gx=$((x + w + right - 2))
gy=$((y + h + bottom - 2))
timeout -k 2 10 xdotool mousemove --sync "$gx" "$gy" mousedown 1
for step in 1 2 3 4 5 6; do
  timeout -k 2 10 xdotool mousemove --sync $((gx + 20 * step)) $((gy + 15 * step))
done
timeout -k 2 10 xdotool mouseup 1
grown() {
  read -r _ _ nw nh < <(e2e_geometry "$window")
  [ "$nw" -gt "$w" ] && [ "$nh" -gt "$h" ]
}
e2e_wait_for "the drag to make the window larger" grown
e2e_wait_for "Direct3D to be set up again at the new size" e2e_set_ups_at_least $((before + 1))
e2e_wait_for "frames at the new size" e2e_client_changes "$window"
e2e_has_focus "$window" || fail "the window lost the focus to a drag on its own frame"

read -r x y w h < <(e2e_geometry "$window")
first_item_open() { e2e_screen_pixel_is $((x + 12)) $((y + 19 + 3 + 8)) "0 0 128"; }
e2e_key alt+f
e2e_wait_for "the first Alt+F after a resize to open File on its first item" first_item_open
e2e_key Escape Escape
popup_closed() { ! e2e_screen_pixel_is $((x + 12)) $((y + 19 + 3 + 8)) "192 192 192" && ! first_item_open; }
e2e_wait_for "two Escapes to close the File popup" popup_closed
e2e_keys_taken || fail "the program stopped taking keys after the menu closed"
e2e_alive || fail "Escape in the menu ended the program"
e2e_key Escape
status=$(e2e_wait_exit 20)
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS"
