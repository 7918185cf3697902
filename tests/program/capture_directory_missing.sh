#!/usr/bin/env bash
# A capture directory that does not exist: the capture is reported as not
# written, no file appears anywhere, and the run still ends by auto-kill (43).
set -euo pipefail
program=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

set +e
(cd "$dir" && VANTREL_BACKEND=headless "$program" -AUTOKILL_TIME=10 -CAPTURE=2 "-CAPTURE_DIR=$dir/missing/" \
  2>"$dir/debug.log")
status=$?
set -e

if [ "$status" -ne 43 ]; then
  echo "FAIL: exit status $status, expected 43"; cat "$dir/debug.log"; exit 1
fi
if ! grep -q "Tarvex \*WARNING\* : Unable to write $dir/missing/Screen00.bmp." "$dir/debug.log"; then
  echo "FAIL: no 'Unable to write' warning"; cat "$dir/debug.log"; exit 1
fi
if [ -n "$(find "$dir" -name '*.bmp')" ]; then
  echo "FAIL: a capture file was written"; find "$dir" -name '*.bmp'; exit 1
fi
echo "PASS"
