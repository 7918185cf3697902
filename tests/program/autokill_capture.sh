#!/usr/bin/env bash
# vantrel, headless, with the placeholder application: -AUTOKILL_TIME=30 ends the
# run by auto-kill (exit code 555, which a Linux shell sees as 555 mod 256 = 43),
# and -CAPTURE=5 writes the sixth frame to <dir>/Screen00.bmp, once. The file is
# read back with Python, independently of the program's own code.
set -euo pipefail
program=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

set +e
VANTREL_BACKEND=headless "$program" -AUTOKILL_TIME=30 -CAPTURE=5 "-CAPTURE_DIR=$dir/" 2>"$dir/debug.log"
status=$?
set -e

fail() {
  echo "FAIL: $*"
  echo "--- debug output ---"
  cat "$dir/debug.log"
  exit 1
}

[ "$status" -eq 43 ] || fail "exit status $status, expected 43"
grep -q "Tarvex AUTOKILL : 31 frames elapsed" "$dir/debug.log" || fail "no auto-kill line"
[ -f "$dir/Screen00.bmp" ] || fail "no $dir/Screen00.bmp"
[ ! -e "$dir/Screen01.bmp" ] || fail "more than one capture"

# Frame 5 of the placeholder is red 80, green 128, blue 175 everywhere; the
# default headless desktop (1024 x 768) gives a 640 x 480 window.
python3 - "$dir/Screen00.bmp" <<'PY' || fail "capture file is wrong"
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:2] == b"BM", "not a BMP"
size, offset = struct.unpack_from("<I", data, 2)[0], struct.unpack_from("<I", data, 10)[0]
header, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
assert size == len(data), f"bfSize {size} but {len(data)} bytes"
assert (header, planes, bits, compression) == (40, 1, 24, 0), (header, planes, bits, compression)
assert (width, height) == (640, 480), (width, height)
stride = (3 * width + 3) & ~3
assert offset + stride * height == len(data)
for x, y in [(0, 0), (320, 240), (639, 479)]:
    b, g, r = data[offset + y * stride + 3 * x: offset + y * stride + 3 * x + 3]
    assert (r, g, b) == (80, 128, 175), f"pixel {x},{y} is {(r, g, b)}"
print("capture ok:", width, "x", height)
PY
echo "PASS"
