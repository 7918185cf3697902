#!/usr/bin/env bash
# vantrel, headless: -AUTOKILL_TIME=30 ends the run by auto-kill (exit code 555,
# which a Linux shell sees as 555 mod 256 = 43), and -CAPTURE=5 writes the sixth
# frame to <dir>/Screen00.bmp, once. The file is read back with Python,
# independently of the program's own code.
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

# The default headless desktop (1024 x 768) gives a 640 x 480 window; the frame
# is a picture (the demo's scene), not an empty or one-colour surface.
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
colours = {data[i:i + 3] for y in range(0, height, 4)
           for i in range(offset + y * stride, offset + y * stride + 3 * width, 12)}
assert len(colours) >= 100, f"only {len(colours)} colours: not a rendered frame"
print("capture ok:", width, "x", height, "with", len(colours), "colours sampled")
PY
echo "PASS"
