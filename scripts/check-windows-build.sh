#!/usr/bin/env bash
# Compiles the shell as a genuine Windows program (syntax and types only, nothing
# is linked) with Debian's MinGW-w64 cross compiler against that compiler's own
# Windows and DirectX headers. The shell includes only platform/win32.h and
# platform/dx7.h, which hand over to <windows.h>, <ddraw.h> and <d3d.h> under
# _WIN32; whatever else differs between the two builds belongs in those headers
# or in the flags below. Exits nonzero on any error.
set -euo pipefail
cd "$(dirname "$0")/.."

compiler=${MINGW_CXX:-x86_64-w64-mingw32-g++}
if ! command -v "$compiler" >/dev/null 2>&1; then
  echo "check-windows-build: $compiler not found (Debian package g++-mingw-w64-x86-64)" >&2
  exit 2
fi

flags=(-std=c++20 -fsyntax-only -Wall -Wextra -Wno-unused-parameter -Werror
       -DWIN32_LEAN_AND_MEAN -DDIRECTDRAW_VERSION=0x0700 -DDIRECT3D_VERSION=0x0700
       -Iplatform/include -Ishell)

failed=0
for source in shell/*.cpp; do
  if ! "$compiler" "${flags[@]}" "$source"; then
    echo "check-windows-build: $source does not compile for Windows" >&2
    failed=1
  fi
done
if [ "$failed" -eq 0 ]; then
  echo "check-windows-build: shell/ compiles for Windows"
fi
exit "$failed"
