#!/usr/bin/env bash
# vantrel, headless, with key scripts that leave the program showing nothing for a
# while (minimised, inactive, waiting after the 8-bit desktop box answered Cancel):
# the script's frames go on while nothing is presented, so each next action comes
# and every run ends. A FIFO given as the key script is refused at once.
set -euo pipefail
program=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
deadline=120  # seconds; a run that hangs is stopped here and reported

fail() {
  echo "FAIL: $*"
  if [ -f "$dir/debug.log" ]; then
    echo "--- debug output ---"
    tail -40 "$dir/debug.log"
  fi
  exit 1
}

# run NAME OPTIONS... with the script in $dir/NAME.keys; sets $status.
run() {
  local name=$1
  shift
  set +e
  VANTREL_BACKEND=headless VANTREL_KEYS="$dir/$name.keys" timeout "$deadline" "$program" "$@" 2>"$dir/debug.log"
  status=$?
  set -e
  [ "$status" -ne 124 ] || fail "$name: still running after $deadline s"
}

cat >"$dir/minimise.keys" <<'KEYS'
2 minimize
5 restore
KEYS
cat >"$dir/inactive.keys" <<'KEYS'
2 deactivate
5 activate
KEYS
# A full-screen program is minimised when it loses the foreground; the user comes
# back by restoring it.
cat >"$dir/inactive_full.keys" <<'KEYS'
2 deactivate
5 activate
5 restore
KEYS
cat >"$dir/depth.keys" <<'KEYS'
2 answer CANCEL
2 display 1024 768 8
6 display 1024 768 32
KEYS

for name in minimise inactive depth; do
  for display in "" -FULLSCREEN; do
    [ "$name" != depth ] || [ -z "$display" ] || continue  # full screen only notes a desktop change
    script=$name
    [ "$name$display" != inactive-FULLSCREEN ] || script=inactive_full
    run "$script" $display -AUTOKILL_TIME=10
    [ "$status" -eq 43 ] || fail "$name $display: exit status $status, expected 43"
    grep -q "Tarvex AUTOKILL : 11 frames elapsed" "$dir/debug.log" || fail "$name $display: no auto-kill line"
    ! grep -q 'ERROR' "$dir/debug.log" || fail "$name $display: an error line was written"
  done
done
grep -q "This color depth (8 bpp) is not supported" "$dir/debug.log" || fail "depth: no depth box"

mkfifo "$dir/fifo.keys"
run fifo -AUTOKILL_TIME=1
[ "$status" -eq 2 ] || fail "FIFO key script: exit status $status, expected 2"
grep -q "VANTREL_KEYS: .*fifo.keys: the key script is not a regular file" "$dir/debug.log" ||
  fail "FIFO key script: no message naming it"
echo "PASS"
