#!/usr/bin/env bash
# Runs the demo twice with the same options, once on our own platform layer
# (headless, 640 x 480 window) and once as D3DVantrel.exe under Wine (whose
# DirectX 7 is a second, independent implementation), and compares the two
# captures of frame 40 region by region:
#
#   scripts/compare-wine.sh [LINUX_PROGRAM] [WINDOWS_PROGRAM] [OUT_DIR]
#
# LINUX_PROGRAM defaults to build-winsmoke/app/vantrel (built there, without tests
# or benchmarks, when absent); WINDOWS_PROGRAM to build-windows/D3DVantrel.exe.
# OUT_DIR (default compare-wine/) receives both captures, a side-by-side PNG and
# an amplified difference PNG. Prints, per region, the mean and largest
# difference per channel and the share of pixels off by more than 16 levels, and
# fails when a region's mean difference exceeds VANTREL_COMPARE_LIMIT (default 4
# levels of 255).
set -euo pipefail
cd "$(dirname "$0")/.."

linux_program=${1:-build-winsmoke/app/vantrel}
windows_program=${2:-build-windows/D3DVantrel.exe}
out=${3:-compare-wine}
limit=${VANTREL_COMPARE_LIMIT:-4}
frames=60
capture_frame=40

if [ ! -x "$linux_program" ]; then
  if [ "$linux_program" != build-winsmoke/app/vantrel ]; then
    echo "compare-wine: $linux_program is not an executable program" >&2
    exit 2
  fi
  echo "compare-wine: building the Linux program in build-winsmoke"
  timeout -k 10 300 cmake -S . -B build-winsmoke -DVANTREL_TESTS=OFF -DVANTREL_BENCH=OFF >/dev/null
  timeout -k 10 3600 cmake --build build-winsmoke -j 2 --target vantrel >/dev/null
fi
if [ ! -f "$windows_program" ]; then
  echo "compare-wine: $windows_program not found; build it with scripts/build-windows.sh" >&2
  exit 2
fi
command -v python3 >/dev/null 2>&1 || { echo "compare-wine: python3 is needed" >&2; exit 2; }

mkdir -p "$out/ours" "$out/wine"
out=$(cd "$out" && pwd)
rm -f "$out"/ours/Screen*.bmp

# Ours: the headless backend's window is 640 x 480, as the shell's default
# window under Wine is.
set +e
VANTREL_BACKEND=headless timeout -k 5 300 "$linux_program" -AUTOKILL_TIME=$frames -CAPTURE=$capture_frame \
  "-CAPTURE_DIR=$out/ours/" 2>"$out/ours/debug.log"
status=$?
set -e
if [ "$status" -ne 43 ]; then
  echo "compare-wine: our run ended with status $status, expected 43; see $out/ours/debug.log" >&2
  exit 1
fi
bash scripts/wine-smoke.sh "$windows_program" "$out/wine"

set +e
python3 - "$out/ours/Screen00.bmp" "$out/wine/Screen00.bmp" "$limit" <<'PYTHON'
import struct
import sys

def read_bmp(path):
    """(width, height, rows of (r, g, b) bytes, top row first) of a 24/32-bit BMP."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        sys.exit("compare-wine: %s is not a BMP file" % path)
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits not in (24, 32) or compression not in (0, 3):
        sys.exit("compare-wine: %s: %d-bit BMP (compression %d) is not read here" % (path, bits, compression))
    step = bits // 8
    stride = (width * step + 3) & ~3
    rows = []
    for y in range(abs(height)):
        source = abs(height) - 1 - y if height > 0 else y
        row = data[offset + source * stride: offset + source * stride + width * step]
        rgb = bytearray()
        for x in range(width):
            b, g, r = row[x * step: x * step + 3]
            rgb += bytes((r, g, b))
        rows.append(rgb)
    return width, abs(height), rows

ours_path, wine_path, limit = sys.argv[1], sys.argv[2], float(sys.argv[3])
w, h, ours = read_bmp(ours_path)
w2, h2, wine = read_bmp(wine_path)
if (w, h) != (w2, h2):
    sys.exit("compare-wine: the captures differ in size: %d x %d (ours) and %d x %d (Wine)" % (w, h, w2, h2))

# The demo's layout at 640 x 480, scaled to the capture: the two Print3D text
# windows, the box the model and its motion trail stay in during the first 60
# frames, and the background sky around them.
def box(x0, y0, x1, y1):
    return (x0 * w // 640, y0 * h // 480, x1 * w // 640, y1 * h // 480)
text_boxes = [box(7, 5, 297, 35), box(7, 432, 359, 471)]
model_box = box(190, 85, 470, 305)

def region_of(x, y):
    for x0, y0, x1, y1 in text_boxes:
        if x0 <= x < x1 and y0 <= y < y1:
            return "text"
    x0, y0, x1, y1 = model_box
    if x0 <= x < x1 and y0 <= y < y1:
        return "model+trail"
    return "background"

names = ["background", "model+trail", "text", "whole frame"]
stats = {name: [0, 0, 0, 0] for name in names}   # pixels, sum of |diff|, largest, pixels off by > 16
for y in range(h):
    a, b = ours[y], wine[y]
    for x in range(w):
        i = 3 * x
        d = (abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2]))
        big = max(d)
        for name in (region_of(x, y), "whole frame"):
            s = stats[name]
            s[0] += 1
            s[1] += sum(d)
            s[2] = max(s[2], big)
            s[3] += big > 16

failed = False
print("%-12s %8s %10s %8s %12s" % ("region", "pixels", "mean diff", "largest", "off by > 16"))
for name in names:
    pixels, total, largest, off = stats[name]
    mean = total / (3.0 * pixels)
    print("%-12s %8d %10.2f %8d %11.3f%%" % (name, pixels, mean, largest, 100.0 * off / pixels))
    failed |= mean > limit
if failed:
    print("compare-wine: a region's mean difference exceeds %g levels" % limit)
    sys.exit(1)
PYTHON
result=$?
set -e

if command -v convert >/dev/null 2>&1; then
  timeout -k 5 60 convert "$out/ours/Screen00.bmp" "$out/wine/Screen00.bmp" +append "$out/side-by-side.png"
  timeout -k 5 60 convert "$out/ours/Screen00.bmp" "$out/wine/Screen00.bmp" -compose difference -composite \
    -evaluate multiply 8 "$out/difference-x8.png"
  echo "compare-wine: ours | Wine in $out/side-by-side.png, difference x8 in $out/difference-x8.png"
fi
exit $result
