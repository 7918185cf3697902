#!/usr/bin/env bash
# A capture directory with a space and a hyphen, written in double quotes inside
# the option, as a Windows command line would carry it.
set -euo pipefail
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
target="$dir/my shots-1"
mkdir "$target"

set +e
VANTREL_BACKEND=headless "$program" -AUTOKILL_TIME=3 -CAPTURE=0 "-CAPTURE_DIR=\"$target\"" 2>"$dir/debug.log"
status=$?
set -e

if [ "$status" -ne 43 ]; then
  echo "FAIL: exit status $status, expected 43"; cat "$dir/debug.log"; exit 1
fi
if [ ! -f "$target/Screen00.bmp" ]; then
  echo "FAIL: no capture in '$target'"; cat "$dir/debug.log"; exit 1
fi
echo "PASS"
