#!/usr/bin/env bash
# The demo's own keys, seen on the screen: the effect is drawn (a picture, not a
# flat colour); Space fires (bright flashes appear); F3 hides the text windows and
# shows them again; F2 and F1 page through them. Each change is judged against the
# picture's own motion over the same time without a key, so the running animation
# does not count as a reaction.
# The arrows steer the model, held down as a player would, and are judged by what
# the idle motion hardly moves. At rest the model's green body keeps its size and
# its place across the screen within a few percent (the wings flap, but they are
# blue; the bob is up and down); held Left spins it by a tenth of a radian a
# frame, so its body is seen end-on, side-on, facing either way; held Up walks it
# towards the viewer until it fills the view or has passed it. The steps are per
# frame, so a slow machine only takes longer: while a key is held the test looks
# until the change shows (up to a bound) rather than after a set time. Enter then
# brings the model home.
# While the program in the build is still the placeholder application (one flat
# colour per frame), there is nothing of the demo to look at: the test says so and
# is skipped (status 77).
source "$(dirname "$0")/lib.sh"

e2e_start_display
e2e_start_program
window=$(e2e_window)
read -r x y w h < <(e2e_geometry "$window")
e2e_wait_ready

client() {  # screenshot of the client area into $1
  e2e_shot "$E2E_DIR/whole.png"
  timeout -k 2 10 convert "$E2E_DIR/whole.png" -crop "640x480+$x+$((y + 19))" +repage "$1"
}
# The demo draws its picture from the first frame on; wait for one that is more
# than a flat colour (or for the placeholder application's second colour).
drawn() { client "$E2E_DIR/start.png"; [ "$(timeout -k 2 20 convert "$E2E_DIR/start.png" -format "%k" info:)" -gt 1 ]; }
e2e_until "${E2E_WAIT:-60}" drawn || true
# Pixels brighter than 235 in every channel.
bright() { timeout -k 2 20 convert "$1" -channel RGB -threshold 92% -separate -evaluate-sequence min -format "%[fx:round(mean*w*h)]" info:; }
difference() { e2e_difference "$1" "$2"; }
larger() { awk -v a="$1" -v b="$2" -v f="$3" 'BEGIN { exit !(a > b * f + 0.002) }'; }

if [ "$(timeout -k 2 20 convert "$E2E_DIR/start.png" -format "%k" info:)" -le 1 ]; then
  echo "SKIP: the program draws one flat colour (the placeholder application); the demo's keys wait for the demo"
  e2e_key Escape
  e2e_wait_exit >/dev/null
  exit 77
fi
[ "$(e2e_colours "$E2E_DIR/start.png" 640 480 0 0)" -gt 256 ] || fail "the effect is not drawn"

# The picture's own motion over two seconds, for comparison (a measurement over a
# set time, not a wait).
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
# The flashes fly off and fade; the keys below are judged once they have mostly
# gone (back to less than half their peak above the picture before).
fading=$after
faded() {
  client "$E2E_DIR/fading.png"
  fading=$(bright "$E2E_DIR/fading.png")
  [ "$fading" -le $(((before + after) / 2)) ]
}
e2e_until "${E2E_WAIT:-60}" faded ||
  fail "waited ${E2E_WAIT:-60} s for: the flashes to fade ($before bright pixels before, $after at most, $fading now)"

# F3 hides the text windows, F3 shows them again; F2 and F1 page. A loaded
# machine may take a while to show the change: shots are taken until it shows.
changed_since() {  # whether a new shot differs from $1 by more than the idle motion
  client "$E2E_DIR/after.png"
  changed=$(difference "$1" "$E2E_DIR/after.png")
  larger "$changed" "$idle" 1.3
}
for key in F3 F3 F2 F1; do
  client "$E2E_DIR/$key-before.png"
  e2e_key "$key"
  e2e_until "${E2E_WAIT:-60}" changed_since "$E2E_DIR/$key-before.png" ||
    fail "$key changed nothing on the screen (difference $changed, idle $idle)"
done

# The model's green body in a client picture: its pixels, and the mean column of
# them (-1 when there are none).
model() {
  python3 - "$1" <<'PY'
import subprocess, sys
raw = subprocess.run(["convert", sys.argv[1], "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
body = columns = 0
for i in range(0, len(raw) - 2, 3):
    r, g, b = raw[i], raw[i + 1], raw[i + 2]
    if g > 150 and g > r + 50 and g > b + 40:
        body += 1
        columns += (i // 3) % 640
print(body, columns // body if body else -1)
PY
}
# The model at rest, over a few shots: its least and most body, its leftmost and
# rightmost mean column.
low=999999 high=0 left=640 right=0
for shot in 1 2 3 4; do
  client "$E2E_DIR/rest$shot.png"
  read -r body column < <(model "$E2E_DIR/rest$shot.png")
  echo "at rest: body $body, column $column"
  [ "$body" -lt "$low" ] && low=$body
  [ "$body" -gt "$high" ] && high=$body
  [ "$column" -lt "$left" ] && left=$column
  [ "$column" -gt "$right" ] && right=$column
  sleep 0.3
done
[ "$low" -gt 300 ] || fail "the model is not in view at rest ($low green pixels)"

# Whether the model in a shot is out of what it was at rest by a margin the idle
# motion never covers: a third of its body more or less, or 25 columns aside.
changed() {
  client "$E2E_DIR/$1.png"
  read -r body column < <(model "$E2E_DIR/$1.png")
  echo "held $1: body $body, column $column (at rest $low to $high, columns $left to $right)"
  [ "$body" -lt $((low * 2 / 3)) ] || [ "$body" -gt $((high * 4 / 3)) ] ||
    [ "$column" -lt $((left - 25)) ] || [ "$column" -gt $((right + 25)) ]
}
hold() {  # holds key $1 until the model changes (up to E2E_WAIT s); fails if it does not
  local seen=yes
  timeout -k 2 10 xdotool keydown "$1"
  e2e_until "${E2E_WAIT:-60}" changed "$1" || seen=no
  timeout -k 2 10 xdotool keyup "$1"
  [ "$seen" = yes ] || fail "holding $1 did not move the model"
}
# Enter: home again, the body back within reach of its resting size and place.
home() {
  client "$E2E_DIR/home.png"
  read -r body column < <(model "$E2E_DIR/home.png")
  echo "home: body $body, column $column"
  [ "$body" -gt $((low * 2 / 3)) ] && [ "$body" -lt $((high * 4 / 3)) ] &&
    [ "$column" -ge $((left - 25)) ] && [ "$column" -le $((right + 25)) ]
}
hold Left
e2e_key Return
e2e_wait_for "the program to take Enter" e2e_keys_taken
hold Up
e2e_key Return
e2e_wait_for "Enter to bring the model home" home

e2e_key Escape
status=$(e2e_wait_exit)
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS"
