#!/usr/bin/env bash
# Builds D3DVantrel.exe, the Windows program, with Debian's MinGW-w64 cross
# compiler into build-windows/ (or the folder given as the first argument).
# Installs nothing: without the cross compiler it says which package is missing.
# Warnings are errors. Prints the path of the program and the DLLs it imports.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build-windows}
jobs=${BUILD_JOBS:-2}
triple=x86_64-w64-mingw32

missing=()
for tool in "$triple-g++" "$triple-gcc" "$triple-windres" "$triple-objdump" cmake python3 timeout; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "build-windows: missing ${missing[*]}" >&2
  echo "build-windows: the cross compiler comes with Debian's g++-mingw-w64-x86-64 (and binutils-mingw-w64-x86-64)" >&2
  exit 2
fi

timeout -k 10 300 cmake -S windows -B "$build_dir" \
  -DCMAKE_TOOLCHAIN_FILE=../cmake/mingw-w64-x86_64.cmake >/dev/null
timeout -k 10 1800 cmake --build "$build_dir" -j "$jobs"

program="$build_dir/D3DVantrel.exe"
if [ ! -f "$program" ]; then
  echo "build-windows: the build finished but $program is not there" >&2
  exit 1
fi

# The program must need nothing beyond what Windows (and Wine) ship: no MinGW
# runtime DLLs beside it.
imports=$("$triple-objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort)
allowed="advapi32.dll ddraw.dll gdi32.dll kernel32.dll msvcrt.dll user32.dll winmm.dll"
for dll in $imports; do
  case " $allowed " in
    *" $dll "*) ;;
    *) echo "build-windows: $program imports $dll, which Windows does not ship" >&2; exit 1 ;;
  esac
done
if ! "$triple-objdump" -h "$program" | grep -q '\.rsrc'; then
  echo "build-windows: $program holds no resources" >&2
  exit 1
fi
echo "build-windows: $program ($(stat -c %s "$program") bytes), imports:" $imports
