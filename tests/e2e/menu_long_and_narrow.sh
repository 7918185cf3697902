#!/usr/bin/env bash
# A long popup and a narrow bar. The Modes popup, longer than the window is tall,
# opens under its title (which stays visible) in columns of even length; at the
# window's smallest width the bar shows only the items that fit in order: once
# "Buffering" does not fit, "Modes" is not shown either.
source "$(dirname "$0")/lib.sh"

e2e_start_display 1280x1024x24
e2e_start_program
window=$(e2e_window)
e2e_wait_ready
e2e_wait_for "frames in the window" e2e_client_changes "$window"
read -r x y w h < <(e2e_geometry "$window")

# A short window, so that Modes needs more than one column.
sized() { [ "$(e2e_geometry "$window" | cut -d' ' -f3-)" = "$1" ]; }
set_ups=$(grep -c 'Initialising D3D' "$E2E_LOG")
timeout -k 2 10 xdotool windowsize "$window" 640 219 || fail "could not size the window"
e2e_until "${E2E_WAIT:-60}" sized "640 219" || fail "the window did not take 640 x 219: $(e2e_geometry "$window")"
e2e_wait_for "Direct3D to be set up again at 640 x 219" e2e_set_ups_at_least $((set_ups + 1))
e2e_wait_for "frames at 640 x 219" e2e_client_changes "$window"
read -r x y w h < <(e2e_geometry "$window")

# The lit item's box "left top right bottom" in screen pixels (fails when none).
lit_box() {
  local box bw bh bx by
  box=$(timeout -k 2 30 convert "$1" -crop "${w}x${h}+$x+$y" +repage -fill black +opaque "#000080" \
    -format "%@" info:)
  IFS='x+' read -r bw bh bx by <<<"$box"
  [ "$(e2e_pixel "$1" $((x + bx)) $((y + by)))" = "0 0 128" ] || return 1
  echo $((x + bx)) $((y + by)) $((x + bx + bw - 1)) $((y + by + bh - 1))
}
# Whether a fresh shot into $1 shows a lit item other than the one at "$2".
lights_other_than() { e2e_shot "$1" && box=$(lit_box "$1") && [ "$box" != "$2" ]; }
e2e_key alt+m
e2e_wait_for "Alt+M to light an item" lights_other_than "$E2E_DIR/modes.png" none
read -r fl ft fr fb < <(lit_box "$E2E_DIR/modes.png") || fail "Alt+M lit no item"
# The first item hangs right under the bar: the popup does not cover its title.
[ "$ft" -eq $((y + 18 + 3)) ] || fail "the Modes popup's first item is at row $((ft - y)), not under its title (21)"
timeout -k 2 10 convert "$E2E_DIR/modes.png" -crop "${w}x19+$x+$y" +repage "$E2E_DIR/bar.png"
[ "$(e2e_colours "$E2E_DIR/bar.png" "$w" 19 0 0)" -gt 2 ] || fail "the bar lost its labels while Modes is open"
# Up from the first item wraps to the last one, at the foot of the last column.
e2e_key Up
e2e_wait_for "Up to light another item" lights_other_than "$E2E_DIR/last.png" "$fl $ft $fr $fb"
read -r ll lt lr lb < <(lit_box "$E2E_DIR/last.png") || fail "Up lit no item"
column=$((fr - fl + 1))
columns=$(((ll - fl) / column + 1))
[ "$columns" -ge 2 ] || fail "Modes fits one column in a 200-pixel window: this test needs a longer list"
# Even columns: the last column reaches to within one item of the popup's foot, which
# is where the first column ends (its inside is menu grey down to there).
foot=$(timeout -k 2 10 convert "$E2E_DIR/last.png" -crop "1x$((y + h - ft))+$fl+$ft" +repage -depth 8 txt:- |
  awk -F'[:, ]+' -v top="$ft" '/^[0-9]/ && !/\(192,192,192\)/ { print top + $2 - 1; found = 1; exit }
    END { if (!found) print top }')
[ $((foot - lb)) -le 17 ] ||
  fail "the last of $columns columns ends $((foot - lb)) pixels above the first one's foot (uneven columns)"
e2e_key Escape Escape
nothing_lit() { e2e_shot "$E2E_DIR/closed.png" && ! lit_box "$E2E_DIR/closed.png" >/dev/null; }
e2e_wait_for "two Escapes to close the menus" nothing_lit

# The smallest window: 128 pixels of bar.
timeout -k 2 10 xdotool windowsize "$window" 60 40 || fail "could not size the window"
e2e_until "${E2E_WAIT:-60}" sized "128 147" || fail "the window did not shrink to its limit: $(e2e_geometry "$window")"
read -r x y w h < <(e2e_geometry "$window")
# The bar is laid out again at the new width: its labels end within the first 80 pixels.
narrow_bar() {
  e2e_shot "$E2E_DIR/narrow.png" &&
    [ "$(e2e_colours "$E2E_DIR/narrow.png" $((w - 82)) 12 $((x + 80)) $((y + 3)))" -eq 1 ]
}
e2e_until "${E2E_WAIT:-60}" narrow_bar || true
# File and Devices fit in the first 80 pixels; after them the bar is empty grey.
[ "$(e2e_colours "$E2E_DIR/narrow.png" $((w - 82)) 12 $((x + 80)) $((y + 3)))" -eq 1 ] ||
  fail "the bar shows an item after the one that does not fit"
[ "$(e2e_colours "$E2E_DIR/narrow.png" 60 12 $((x + 2)) $((y + 3)))" -gt 1 ] || fail "the bar lost File and Devices"
e2e_key Escape
status=$(e2e_wait_exit 20)
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS"
