#!/usr/bin/env bash
# Menus by mouse, live: a click on "Devices" opens its popup under the bar item;
# picking "RGB Emulation" rebuilds Direct3D on that device (the check mark moves
# there); picking "Z Buffer" in "Buffering" rebuilds with the Z-buffer switched,
# which the information line (Tab) then shows.
source "$(dirname "$0")/lib.sh"

# Menu geometry at 1x: bar items padded 6 pixels each side of their labels, popup
# items 16 pixels high under a 3-pixel border, separators 8 pixels.
DEVICES_X=57
BUFFERING_X=114
BAR_Y=9
ITEM_Y() { echo $((19 + 3 + $1)); }  # $1: offset of the item's middle in the popup

e2e_start_display
e2e_start_program
window=$(e2e_window)
read -r x y w h < <(e2e_geometry "$window")
e2e_wait_ready

e2e_wait_for "frames in the window" e2e_client_changes "$window"
e2e_click $((x + DEVICES_X)) $((y + BAR_Y))
# The popup: face grey under the bar item, a check mark beside the current device.
devices_open() {
  e2e_shot "$1"
  [ "$(e2e_pixel "$1" $((x + DEVICES_X)) $((y + $(ITEM_Y 40))))" = "192 192 192" ]
}
e2e_wait_for "a popup under Devices" devices_open "$E2E_DIR/devices.png"
[ "$(e2e_colours "$E2E_DIR/devices.png" 8 8 $((x + 38)) $((y + $(ITEM_Y 76))))" -ge 2 ] ||
  fail "no check mark beside the current device (the last row)"

# "RGB Emulation" is the first device, after the driver and a separator.
e2e_click $((x + DEVICES_X + 20)) $((y + $(ITEM_Y 32)))
e2e_wait_for "picking a device to set Direct3D up again" e2e_set_ups_at_least 2
e2e_wait_for "frames in the window after the rebuild" e2e_client_changes "$window"
e2e_click $((x + DEVICES_X)) $((y + BAR_Y))
e2e_wait_for "the popup under Devices to open again" devices_open "$E2E_DIR/devices2.png"
[ "$(e2e_colours "$E2E_DIR/devices2.png" 8 8 $((x + 38)) $((y + $(ITEM_Y 28))))" -ge 2 ] ||
  fail "the check mark did not move to RGB Emulation"
[ "$(e2e_colours "$E2E_DIR/devices2.png" 8 8 $((x + 38)) $((y + $(ITEM_Y 76))))" -eq 1 ] ||
  fail "the old device is still checked"
e2e_key Escape Escape

# "Z Buffer" follows "VSync" and a separator in the Buffering popup; the
# information line tells whether a Z-buffer is in use ("640x480x32  Z ...").
info_lines() { grep -cE ' fps$' "$E2E_LOG" || true; }
last_has_z() { grep -E ' fps$' "$E2E_LOG" | tail -n 1 | grep -q '^640x480x32  Z '; }
e2e_key Tab
e2e_wait_for "Tab to write an information line" bash -c "grep -qE ' fps\$' '$E2E_LOG'"
if last_has_z; then z_before=1; else z_before=0; fi
lines=$(info_lines)
e2e_click $((x + BUFFERING_X)) $((y + BAR_Y))
e2e_wait_for "the Buffering popup" e2e_screen_pixel_is $((x + BUFFERING_X)) $((y + $(ITEM_Y 40))) "192 192 192"
e2e_click $((x + BUFFERING_X + 20)) $((y + $(ITEM_Y 32)))
e2e_wait_for "picking Z Buffer to set Direct3D up again" e2e_set_ups_at_least 3
e2e_key Tab
e2e_wait_for "Tab to write an information line" bash -c "[ \$(grep -cE ' fps\$' '$E2E_LOG') -gt $lines ]"
if last_has_z; then z_after=1; else z_after=0; fi
[ "$z_after" -ne "$z_before" ] || fail "the Z-buffer did not switch (in use before: $z_before, after: $z_after)"
e2e_alive || fail "the program ended"

e2e_key Escape
status=$(e2e_wait_exit)
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS"
