#!/usr/bin/env bash
# The demo's own keys, seen on the screen: the effect is drawn (a picture, not a
# flat colour); Space fires (bright flashes appear); F3 hides the text windows and
# shows them again; F2 and F1 page through them. Each change is judged against the
# picture's own motion over the same time without a key, so the running animation
# does not count as a reaction. (The arrows are not judged here: the model moves
# about on its own, and no screen measure told steering from that reliably.)
# While the program in the build is still the placeholder application (one flat
# colour per frame), there is nothing of the demo to look at: the test says so and
# is skipped (status 77).
source "$(dirname "$0")/lib.sh"

e2e_start_display
e2e_start_program
window=$(e2e_window)
read -r x y w h < <(e2e_geometry "$window")
e2e_until 10 e2e_log_has "Initialising D3D" || fail "Direct3D was not set up"
sleep 2

client() {  # screenshot of the client area into $1
  e2e_shot "$E2E_DIR/whole.png"
  timeout -k 2 10 convert "$E2E_DIR/whole.png" -crop "640x480+$x+$((y + 19))" +repage "$1"
}
# Pixels brighter than 235 in every channel.
bright() { timeout -k 2 20 convert "$1" -channel RGB -threshold 92% -separate -evaluate-sequence min -format "%[fx:round(mean*w*h)]" info:; }
difference() { e2e_difference "$1" "$2"; }
larger() { awk -v a="$1" -v b="$2" -v f="$3" 'BEGIN { exit !(a > b * f + 0.002) }'; }

client "$E2E_DIR/start.png"
if [ "$(timeout -k 2 20 convert "$E2E_DIR/start.png" -format "%k" info:)" -le 1 ]; then
  echo "SKIP: the program draws one flat colour (the placeholder application); the demo's keys wait for the demo"
  e2e_key Escape
  e2e_wait_exit 20 >/dev/null
  exit 77
fi
[ "$(e2e_colours "$E2E_DIR/start.png" 640 480 0 0)" -gt 256 ] || fail "the effect is not drawn"

# The picture's own motion over two seconds, for comparison.
client "$E2E_DIR/idle0.png"; sleep 2; client "$E2E_DIR/idle1.png"
idle=$(difference "$E2E_DIR/idle0.png" "$E2E_DIR/idle1.png")

# Space: flashes.
before=$(bright "$E2E_DIR/idle1.png")
e2e_key space
# The tail strikes first and the flashes fly off after it: look a few times.
after=0
for shot in 1 2 3 4 5; do
  client "$E2E_DIR/fire$shot.png"
  count=$(bright "$E2E_DIR/fire$shot.png")
  [ "$count" -gt "$after" ] && after=$count
done
[ "$after" -gt $((before + 40)) ] || fail "Space showed no flashes ($before bright pixels before, at most $after after)"
sleep 2

# F3 hides the text windows, F3 shows them again; F2 and F1 page.
for key in F3 F3 F2 F1; do
  client "$E2E_DIR/$key-before.png"
  e2e_key "$key"
  sleep 1
  client "$E2E_DIR/$key-after.png"
  changed=$(difference "$E2E_DIR/$key-before.png" "$E2E_DIR/$key-after.png")
  larger "$changed" "$idle" 1.3 || fail "$key changed nothing on the screen (difference $changed, idle $idle)"
done

e2e_key Escape
status=$(e2e_wait_exit 20)
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS"
