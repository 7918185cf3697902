#!/usr/bin/env bash
# The clip recorder and the pause, headless, driven as a user would: a key script
# records one clip with R while the demo runs and a second one while it is
# paused, and -RECORD=first,count schedules a third run's clip. The pictures are
# read back with Python: numbered without gaps, 640 x 480, moving while the demo
# runs and all alike while it is paused. Bad -RECORD values get a warning and
# write nothing.
set -euo pipefail
program=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

fail() {
  echo "FAIL: $*"
  for log in "$dir"/*.log; do
    echo "--- $log ---"
    cat "$log"
  done
  exit 1
}

cat >"$dir/study.keys" <<'KEYS'
10 press R        # clip 00: frames while the demo runs
16 press R
20 press P        # pause, then clip 01 while paused
24 press R
28 press R
30 press P
KEYS

mkdir -p "$dir/keys"
set +e
VANTREL_BACKEND=headless VANTREL_KEYS="$dir/study.keys" "$program" -AUTOKILL_TIME=40 "-CAPTURE_DIR=$dir/keys/" \
  2>"$dir/keys.log"
status=$?
set -e
[ "$status" -eq 43 ] || fail "key run: exit status $status, expected 43"
grep -q "Clip recorder: Clip00 recorded, 6 frames" "$dir/keys.log" || fail "no line for clip 00"
grep -q "Clip recorder: Clip01 recorded, 4 frames" "$dir/keys.log" || fail "no line for clip 01"

mkdir -p "$dir/scheduled"
set +e
VANTREL_BACKEND=headless "$program" -AUTOKILL_TIME=20 -record=5,8 "-CAPTURE_DIR=$dir/scheduled/" \
  2>"$dir/scheduled.log"
status=$?
set -e
[ "$status" -eq 43 ] || fail "scheduled run: exit status $status, expected 43"

python3 - "$dir" <<'PY' || fail "the clips are wrong"
import glob, os, struct, sys
root = sys.argv[1]

def read(path):
    data = open(path, "rb").read()
    assert data[:2] == b"BM", path
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, planes, bits = struct.unpack_from("<iiHH", data, 18)
    assert (width, height, bits) == (640, 480, 24), (path, width, height, bits)
    assert offset + ((3 * width + 3) & ~3) * height == len(data), path
    return data[offset:]

def clip(folder, number, frames):
    names = sorted(os.path.basename(p) for p in glob.glob(os.path.join(root, folder, f"Clip{number:02d}_*.bmp")))
    expected = [f"Clip{number:02d}_{n:04d}.bmp" for n in range(frames)]
    assert names == expected, (folder, names)
    return [read(os.path.join(root, folder, name)) for name in names]

running = clip("keys", 0, 6)
paused = clip("keys", 1, 4)
scheduled = clip("scheduled", 0, 8)
assert not glob.glob(os.path.join(root, "keys", "Clip02_*")), "a third clip"
assert all(a != b for a, b in zip(running, running[1:])), "the running clip has a repeated frame"
assert all(a == paused[0] for a in paused), "the paused clip moves"
assert all(a != b for a, b in zip(scheduled, scheduled[1:])), "the scheduled clip has a repeated frame"
print("clips: running 6, paused 4, scheduled 8")
PY

# Bad values: a warning naming the value, the run goes on, nothing is written.
for value in "" "abc" "5" "5," ",5" "5,0" "5,10001" "99999999999,2" "1,2x" "-1,2" "1.5,2"; do
  rm -rf "$dir/bad"
  mkdir -p "$dir/bad"
  set +e
  VANTREL_BACKEND=headless "$program" -AUTOKILL_TIME=8 "-RECORD=$value" "-CAPTURE_DIR=$dir/bad/" 2>"$dir/bad.log"
  status=$?
  set -e
  [ "$status" -eq 43 ] || fail "-RECORD=$value: exit status $status, expected 43"
  grep -q "Clip recorder: -RECORD=.* ignored; write -RECORD=first,count" "$dir/bad.log" ||
    fail "-RECORD=$value: no warning"
  [ -z "$(ls -A "$dir/bad")" ] || fail "-RECORD=$value: files written: $(ls "$dir/bad")"
done
echo "PASS"
