#!/usr/bin/env bash
# Under a file-size limit (ulimit -f 100: 102,400 bytes) a 640 x 480 capture
# (921,654 bytes) cannot be written. The program must not be killed by the limit's
# signal: the write fails, the capture removes its partial file, and the run ends
# by auto-kill (43). The signal is put back to its default action right before
# the program starts, so that only the program's own set-up can ignore it.
set -euo pipefail
program=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

fail() {
  echo "FAIL: $*"
  echo "--- debug output ---"
  cat "$dir/debug.log"
  exit 1
}

set +e
(
  ulimit -f 100
  VANTREL_BACKEND=headless exec python3 -c '
import os, signal, sys
signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])' "$program" -AUTOKILL_TIME=10 -CAPTURE=2 "-CAPTURE_DIR=$dir/"
) 2>"$dir/debug.log"
status=$?
set -e

[ "$status" -eq 43 ] || fail "exit status $status, expected 43 (153 is death by SIGXFSZ)"
grep -q "Tarvex \*WARNING\* : Error in writing $dir/Screen00.bmp." "$dir/debug.log" ||
  fail "no 'Error in writing' warning"
[ -z "$(find "$dir" -name '*.bmp')" ] || fail "a partial capture stayed: $(find "$dir" -name '*.bmp' -printf '%p %s bytes')"
echo "PASS"
