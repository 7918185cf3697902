#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $1, with extra CMake
# arguments after it).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
werror=${VANTREL_WERROR:-OFF}
cmake -S . -B "$dir" -G Ninja -DVANTREL_WERROR="$werror" "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
