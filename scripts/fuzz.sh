#!/usr/bin/env bash
# A fuzzing campaign: builds the libFuzzer harnesses with clang (AddressSanitizer +
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs TARGET for SECONDS, on the
# repository's seeds and dictionary. New inputs go to build-fuzz/corpus/TARGET
# (copy the ones worth keeping into tests/fuzz/corpus/TARGET); a crash is written
# to build-fuzz/ and ends the run with a failure.
#
#   bash scripts/fuzz.sh bmp_reader 600
#   targets: bmp_reader load_image texture_load key_script command_line
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: $0 TARGET SECONDS   (TARGET: bmp_reader load_image texture_load key_script command_line)" >&2
  exit 2
}
[ $# -eq 2 ] || usage
target=$1
seconds=$2
case "$target" in
  bmp_reader | load_image | texture_load) dictionary=tests/fuzz/bmp.dict ;;
  key_script) dictionary=tests/fuzz/key_script.dict ;;
  command_line) dictionary=tests/fuzz/command_line.dict ;;
  *) echo "$0: unknown target \"${target:0:40}\"" >&2; usage ;;
esac
[[ "$seconds" =~ ^[1-9][0-9]{0,6}$ ]] || { echo "$0: SECONDS must be a whole number from 1 to 9999999" >&2; usage; }

root=$(pwd)
dir=${VANTREL_FUZZ_BUILD:-build-fuzz}
VANTREL_WERROR=${VANTREL_WERROR:-ON} bash scripts/build-fuzz.sh "$dir" "fuzz_$target"
mkdir -p "$dir/corpus/$target"
# Whole paths: a harness may change its working directory (texture_load does).
cd "$dir"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
  "./tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
  -dict="$root/$dictionary" "$(pwd)/corpus/$target" "$root/tests/fuzz/corpus/$target"
