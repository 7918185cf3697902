#!/usr/bin/env bash
# A capture directory with a space and a hyphen. The program's entry quotes an
# argument that holds a space (and escapes quotes inside it), as Windows does;
# both ways of writing the option reach the same directory.
set -euo pipefail
program=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
target="$dir/my shots-1"
mkdir "$target"

run() {
  set +e
  VANTREL_BACKEND=headless "$program" -AUTOKILL_TIME=3 -CAPTURE=0 "$1" 2>"$dir/debug.log"
  local status=$?
  set -e
  if [ "$status" -ne 43 ]; then
    echo "FAIL: exit status $status with $1, expected 43"; cat "$dir/debug.log"; exit 1
  fi
}

run "-CAPTURE_DIR=$target/"
[ -f "$target/Screen00.bmp" ] || { echo "FAIL: no capture with the plain option"; cat "$dir/debug.log"; exit 1; }

run "-CAPTURE_DIR=\"$target\""
[ -f "$target/Screen01.bmp" ] || { echo "FAIL: no capture with the quoted value"; cat "$dir/debug.log"; exit 1; }

echo "PASS"
