#!/usr/bin/env bash
# The demonstration headless, steered by a key script: it turns away, walks, fires
# (the tail strikes and three flashes fly off), then turns back side-on while the
# strike ends. -AUTOKILL_TIME=120 ends the run by auto-kill (555, seen by the shell
# as 555 mod 256 = 43) and -CAPTURE=100 writes the 101st frame. The capture is
# read back with Python and must show each thing a viewer looks for: the sky, the
# green body, the red eyes, the flashes, the trail (green added over blue gives
# cyan, which neither the sky nor the sharp model has) and both text windows.
set -euo pipefail
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

cat >"$dir/steer.keys" <<'KEYS'
5 down LEFT       # turn away and to the left (heading 0.5 to 2.5)
25 up LEFT
30 down UP        # walk the way the head points
38 up UP
66 press SPACE    # fire: flashes at the strike's keyframes 108, 114 and 120
84 down RIGHT     # turn back side-on while the flashes fly away
100 up RIGHT
KEYS

set +e
VANTREL_BACKEND=headless VANTREL_KEYS="$dir/steer.keys" "$program" -AUTOKILL_TIME=120 -CAPTURE=100 \
  "-CAPTURE_DIR=$dir/" 2>"$dir/debug.log"
status=$?
set -e

fail() {
  echo "FAIL: $*"
  echo "--- debug output ---"
  cat "$dir/debug.log"
  exit 1
}

[ "$status" -eq 43 ] || fail "exit status $status, expected 43"
grep -q "Tarvex AUTOKILL : 121 frames elapsed" "$dir/debug.log" || fail "no auto-kill line"
! grep -q 'ERROR\|FAILED\|message box' "$dir/debug.log" || fail "an error line or a message box"
[ -f "$dir/Screen00.bmp" ] || fail "no capture"
[ ! -e "$dir/Screen01.bmp" ] || fail "more than one capture"

python3 - "$dir/Screen00.bmp" <<'PY' || fail "the capture does not show the scene"
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:2] == b"BM", "not a BMP"
offset = struct.unpack_from("<I", data, 10)[0]
header, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
assert (header, planes, bits, compression) == (40, 1, 24, 0), (header, planes, bits, compression)
assert (width, height) == (640, 480), (width, height)
stride = (3 * width + 3) & ~3
assert offset + stride * height == len(data)

def pixel(x, y):  # y counted from the top
    o = offset + (height - 1 - y) * stride + 3 * x
    b, g, r = data[o:o + 3]
    return r, g, b

def count(test, x0=0, y0=0, x1=width, y1=height):
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(*pixel(x, y)))

checks = [
    ("sky", count(lambda r, g, b: b > r + 40 and b > g + 10), 150000),
    ("green body", count(lambda r, g, b: g > 150 and g > r + 50 and g > b + 40), 500),
    ("red eyes", count(lambda r, g, b: r > 170 and g < 70 and b < 70), 30),
    ("flashes, left of the model", count(lambda r, g, b: r > 200 and r > b + 30 and g < r - 30, 0, 100, 160, 260), 200),
    ("trail", count(lambda r, g, b: g > 190 and b > 190 and r < 150 and abs(g - b) < 60), 300),
    ("title text", count(lambda r, g, b: r > 200 and g > 200 and b < 100, 0, 0, 300, 40), 300),
    ("help text", count(lambda r, g, b: r > 220 and g > 220 and b > 220, 0, 430, 360, 480), 300),
]
for name, found, least in checks:
    print(f"{name}: {found} pixels (at least {least})")
    assert found >= least, name
PY
echo "PASS"
