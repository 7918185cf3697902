#!/usr/bin/env bash
# Configures build-fuzz/ (or the folder given as $1) with clang, everything
# instrumented for libFuzzer under AddressSanitizer + UndefinedBehaviorSanitizer,
# and builds the targets named after it (all fuzz harnesses by default; "all" for
# the unit tests as well).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-fuzz}
shift || true
targets=("$@")
# clang and its runtime (libFuzzer and the sanitizers), when missing (Debian 12, as root).
bash scripts/install-missing.sh clang libclang-rt-dev
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_bmp_reader fuzz_load_image fuzz_texture_load fuzz_key_script fuzz_command_line)
cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTREL_WERROR="${VANTREL_WERROR:-OFF}" -DVANTREL_FUZZ=ON -DVANTREL_BENCH=OFF >/dev/null
cmake --build "$dir" -j "${VANTREL_JOBS:-$(nproc)}" --target "${targets[@]}"
