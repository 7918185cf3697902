#!/usr/bin/env bash
# Builds the program for the browser into build-web/ and serves the page on
# 127.0.0.1 (installs emscripten first if it is missing; Debian 12, as root).
#
#   bash scripts/web.sh              build, then serve on port 8080
#   bash scripts/web.sh --port N     serve on port N (0: any free port)
#   bash scripts/web.sh --build      build only
#   bash scripts/web.sh --test       build, then run the browser test in headless
#                                    Chromium (installs Chromium and the test's
#                                    pinned npm packages; builds the native program,
#                                    whose capture is the reference)
#   bash scripts/web.sh --screenshot FILE
#                                    build, then save a screenshot of the page
#
# build-web/ then holds the page: index.html, page.js, page.css, and the program
# twice: vantrel-mt (threads; the page loads it when cross-origin isolated, which
# this server's headers make it) and vantrel-st (one thread, for any other server).
set -euo pipefail
cd "$(dirname "$0")/.."

serve=1
test=0
screenshot=
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --build) serve=0 ;;
    --test) serve=0; test=1 ;;
    --screenshot)
      [ $# -ge 2 ] || { echo "web.sh: --screenshot needs a file name" >&2; exit 2; }
      serve=0
      screenshot=$2
      shift
      ;;
    --port)
      [ $# -ge 2 ] || { echo "web.sh: --port needs a number" >&2; exit 2; }
      port=$2
      shift
      ;;
    *) echo "web.sh: unknown option $1 (use --build, --test, --screenshot FILE or --port N)" >&2; exit 2 ;;
  esac
  shift
done
case "$port" in ''|*[!0-9]*) echo "web.sh: --port needs a number, not \"$port\"" >&2; exit 2 ;; esac

packages=(emscripten python3 cmake ninja-build)
if [ "$test" = 1 ] || [ -n "$screenshot" ]; then
  packages+=(chromium)
  command -v npm >/dev/null || packages+=(nodejs npm)
fi
bash scripts/install-missing.sh "${packages[@]}"

# Debian's emscripten runs its tools under the system's python3 and finds its
# JavaScript optimiser's modules in the system's node folder.
export EMSDK_PYTHON=/usr/bin/python3
export NODE_PATH=/usr/share/nodejs

build() {
  local dir=$1 threads=$2
  emcmake cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF -DVANTREL_BENCH=OFF -DVANTREL_SDL=OFF -DVANTREL_FONT_CHECK=OFF \
    -DVANTREL_WEB_THREADS="$threads" >/dev/null
  cmake --build "$dir" --target vantrel -j "$(nproc)"
}
build build-web/mt ON
# The test serves the page cross-origin isolated, so it needs the threaded build
# only; CI's time goes to that one.
[ "$test" = 1 ] || build build-web/st OFF

out=build-web/page
mkdir -p "$out"
cp web/index.html web/page.js web/page.css "$out"/
cp build-web/mt/app/vantrel-mt.js build-web/mt/app/vantrel-mt.wasm build-web/mt/app/vantrel-mt.worker.js "$out"/
if [ -f build-web/st/app/vantrel-st.js ]; then
  cp build-web/st/app/vantrel-st.js build-web/st/app/vantrel-st.wasm "$out"/
fi
echo "web.sh: the page is in $out ($(du -ch "$out"/vantrel-mt.* | tail -n 1 | cut -f1) threaded build)"

if [ "$test" = 1 ] || [ -n "$screenshot" ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
if [ -n "$screenshot" ]; then
  node tests/web/screenshot.mjs --page "$out" --out "$screenshot"
fi
if [ "$test" = 1 ]; then
  # Only what the test runs: the native program (its capture is the reference) and
  # the web backend's unit tests.
  cmake -S . -B build -G Ninja -DVANTREL_WERROR="${VANTREL_WERROR:-OFF}" -DVANTREL_WEB_TEST=ON >/dev/null
  cmake --build build --target vantrel test_web_backend -j "$(nproc)"
  (cd build && ctest --output-on-failure -R '^(web\.|WebKeys|WebPicture)')
fi
if [ "$serve" = 1 ]; then
  exec python3 web/serve.py "$out" --port "$port"
fi
