#!/usr/bin/env bash
# Installs what the build and the tests need and is not there yet (Debian 12, as root).
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config
          libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev
          imagemagick python3 g++-mingw-w64-x86-64
          xvfb xauth openbox xdotool x11-utils
          libfreetype-dev fonts-dejavu-core)

bash "$(dirname "$0")/install-missing.sh" "${packages[@]}"
