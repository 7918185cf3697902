#!/usr/bin/env bash
# Where the demonstration's frame time goes, by pass and by job, from a perf
# profile of a whole headless run.
#
#   bash bench/demo_profile.sh <vantrel> [frames] [width] [height] [options...]
#
# The rasterizer draws on a pool of threads after the draw calls return, so the
# profile cannot be split by call stack; instead every pixel kernel is named by
# its texel format, filter, blend and depth, and each kind of draw of the frame
# has its own: the fade copy (X8R8G8B8, point, opaque) only in the texture pass,
# the trail (X8R8G8B8, linear, added) and the background (R5G6B5, linear,
# opaque, screen-aligned) only in the screen pass, the model (R5G6B5, linear,
# opaque, perspective) and the wings (A4R4G4B4, alpha, perspective) in both, the
# text windows (A4R4G4B4, alpha, screen-aligned) last. Figures are shares of the
# program's samples and milliseconds of processor time per frame.
set -euo pipefail
program=${1:?usage: demo_profile.sh <vantrel> [frames] [width] [height] [options...]}
frames=${2:-1000}
width=${3:-640}
height=${4:-480}
shift $(($# < 4 ? $# : 4))
command -v perf >/dev/null || { echo "demo_profile: perf is not installed" >&2; exit 2; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

VANTREL_BACKEND=headless /usr/bin/time -f "%U %S %e" -o "$dir/time" \
  perf record -q -F 1999 -o "$dir/perf.data" "$program" "-AUTOKILL_TIME=$frames" "-WIDTH=$width" "-HEIGHT=$height" "$@" \
  >/dev/null 2>"$dir/log" || true
grep -q "AUTOKILL" "$dir/log" || { echo "demo_profile: the run did not end by auto-kill" >&2; cat "$dir/log" >&2; exit 1; }
perf report -i "$dir/perf.data" --no-children --sort symbol --stdio 2>/dev/null >"$dir/report"

python3 - "$dir/report" "$dir/time" "$frames" "$width" "$height" <<'PY'
import re, sys
report, timing, frames, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
user, system, wall = map(float, open(timing).read().split()[-3:])
cpu_per_frame = 1000.0 * (user + system) / (frames + 1)

def kernel(texel, filt, blend, perspective):
    t = {"8888": 0, "565": 1, "4444": 2}[texel]
    f = {"point": 1, "linear": 2}[filt]
    b = {"opaque": 0, "add": 1, "alpha": 2}[blend]
    tail = "" if perspective is None else (", true>" if perspective else ", false>")
    return re.escape(f"TexelKind){t}, (raster::Filter){f}, (raster::BlendKind){b}, ") + r"\(raster::DepthKind\)\d" + re.escape(tail)

groups = [
    ("texture pass: fade copy", [kernel("8888", "point", "opaque", None)]),
    ("screen pass: trail added over the view", [kernel("8888", "linear", "add", None)]),
    ("screen pass: background", [kernel("565", "linear", "opaque", False), r"filterRows<\(raster::TexelKind\)1>"]),
    ("both passes: model", [kernel("565", "linear", "opaque", True)]),
    ("both passes: wings", [kernel("4444", "linear", "alpha", True)]),
    ("both passes: flashes", [kernel("565", "linear", "add", None)]),
    ("screen pass: text windows", [kernel("4444", "linear", "alpha", False), r"filterRows<\(raster::TexelKind\)2>"]),
    ("clears (texture depth; screen colour and depth)", [r"clearRect"]),
    ("triangle set-up, spans, tile queue", [r"raster::"]),
    ("copies and fills (texture snapshot, present)", [r"mem(move|cpy|set)"]),
    ("application vertex work", [r"D3DTVerts|UpdatePartVertices|ScalePartToTexture|D3DTMat"]),
    ("DirectX layer", [r"d3d::|ddraw::|dxcore::"]),
    ("allocation", [r"malloc|free|_int_|unlink_chunk|operator new|operator delete"]),
    ("operating system", [r"\[k\]"]),
]
totals = {name: 0.0 for name, _ in groups}
other = 0.0
for line in open(report):
    m = re.match(r"\s*([\d.]+)%\s+(\[.\].*)$", line)
    if not m:
        continue
    share, symbol = float(m.group(1)), m.group(2)
    for name, patterns in groups:
        if any(re.search(p, symbol) for p in patterns):
            totals[name] += share
            break
    else:
        other += share
print(f"demo_profile: {frames + 1} frames at {width}x{height}, {cpu_per_frame:.2f} ms of processor time a frame "
      f"({user + system:.1f} s over {wall:.1f} s)")
for name, _ in groups:
    print(f"  {name:<50} {totals[name]:5.1f}%  {totals[name] * cpu_per_frame / 100:6.2f} ms")
print(f"  {'other':<50} {other:5.1f}%  {other * cpu_per_frame / 100:6.2f} ms")
PY
