#!/usr/bin/env bash
# Smoke test of the Windows program under Wine on a virtual X server:
#
#   scripts/wine-smoke.sh [PROGRAM] [OUT_DIR]
#
# PROGRAM defaults to build-windows/D3DVantrel.exe (scripts/build-windows.sh makes
# it). It runs in a fresh Wine prefix, inside a Wine virtual desktop (so that a
# display-mode change stays inside it), for 60 frames with a capture at frame 40,
# and must end by the shell's auto-kill (555, seen here as 43), say so in its debug
# output (Wine prints OutputDebugStringA with +debugstr) and leave the capture.
# OUT_DIR (default: a temporary folder, removed afterwards) receives the capture,
# its PNG when ImageMagick is there, and the debug lines. Installs wine, Xvfb and
# Mesa's software GL with apt-get when they are missing. Prints how long each step
# took. Every Wine call is bounded by a timeout: a message box would wait forever.
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build-windows/D3DVantrel.exe}
keep_dir=${2:-}
frames=60
capture_frame=40
desktop_size=${WINE_SMOKE_DESKTOP:-1024x768}

if [ ! -f "$program" ]; then
  echo "wine-smoke: $program not found; build it first with scripts/build-windows.sh" >&2
  exit 2
fi
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

now() { date +%s.%N; }
elapsed() { awk -v s="$1" -v e="$(now)" 'BEGIN { printf "%.1f", e - s }'; }

# --- What the test needs -----------------------------------------------------
packages=(wine wine64 xvfb xauth libgl1-mesa-dri fonts-wine)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null 2>&1; then
    echo "wine-smoke: missing packages ${missing[*]}; install them (Debian: apt-get install --no-install-recommends ${missing[*]})" >&2
    exit 2
  fi
  start=$(now)
  echo "wine-smoke: installing ${missing[*]}"
  if ! DEBIAN_FRONTEND=noninteractive timeout -k 10 900 apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null; then
    echo "wine-smoke: apt-get could not install ${missing[*]}" >&2
    exit 2
  fi
  echo "wine-smoke: packages installed in $(elapsed "$start") s"
fi
for tool in wine wineboot wineserver xvfb-run timeout; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "wine-smoke: $tool not found after installing ${packages[*]}" >&2
    exit 2
  fi
done

# --- A fresh prefix and a place for the results ------------------------------
work=$(mktemp -d -t winesmoke.XXXXXX)
cleanup() {
  WINEPREFIX="$work/prefix" timeout -k 5 20 wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
out=${keep_dir:-$work/out}
mkdir -p "$out"
rm -f "$out"/Screen*.bmp "$out"/Screen*.png "$out"/debug.log "$out"/wine.log

# The whole session runs on one X server: wineboot, the desktop setting and the
# program share the prefix's wineserver. The capture directory is a path inside
# the prefix (C:\capture): the shell reads '-' as the start of an option, so a
# temporary folder's name is no safe argument.
cat >"$work/session.sh" <<'SESSION'
set -u
export WINEPREFIX="$WORK/prefix" WINEDEBUG=-all
# No Mono or Gecko installer dialogs in a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
start=$(date +%s.%N)
timeout -k 5 180 wineboot --init >"$WORK/wineboot.log" 2>&1 || { echo "wineboot failed ($?)" >"$WORK/failure"; exit 1; }
timeout -k 5 60 wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >>"$WORK/wineboot.log" 2>&1 &&
timeout -k 5 60 wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$DESKTOP_SIZE" /f >>"$WORK/wineboot.log" 2>&1 ||
  { echo "setting the virtual desktop failed" >"$WORK/failure"; exit 1; }
timeout -k 5 60 wineserver -w
echo "$start $(date +%s.%N)" >"$WORK/prefix.time"
mkdir -p "$WINEPREFIX/drive_c/capture"
start=$(date +%s.%N)
WINEDEBUG=-all,+debugstr timeout -k 10 "$RUN_TIMEOUT" wine "$PROGRAM" -AUTOKILL_TIME="$FRAMES" -CAPTURE="$CAPTURE_FRAME" \
  '-CAPTURE_DIR=C:\capture' >"$WORK/program.out" 2>"$WORK/wine.log"
echo $? >"$WORK/status"
echo "$start $(date +%s.%N)" >"$WORK/run.time"
SESSION

start=$(now)
WORK=$work PROGRAM=$program FRAMES=$frames CAPTURE_FRAME=$capture_frame DESKTOP_SIZE=$desktop_size \
  RUN_TIMEOUT=${WINE_SMOKE_RUN_TIMEOUT:-300} \
  timeout -k 10 900 xvfb-run -a -s "-screen 0 ${desktop_size}x24" bash "$work/session.sh" || true
total=$(elapsed "$start")

if [ -f "$work/failure" ]; then
  echo "wine-smoke: FAIL: $(cat "$work/failure")" >&2
  tail -n 20 "$work/wineboot.log" >&2 || true
  exit 1
fi
if [ ! -f "$work/status" ]; then
  echo "wine-smoke: FAIL: the Wine session did not finish (X server or time limit)" >&2
  exit 1
fi
span() { awk '{ printf "%.1f", $2 - $1 }' "$1"; }
echo "wine-smoke: prefix ready in $(span "$work/prefix.time") s, program ran $(span "$work/run.time") s, $total s in all"

# --- What the run must have shown --------------------------------------------
cp "$work/wine.log" "$out/wine.log"
# Wine prints each string as: 0120:warn:debugstr:OutputDebugStringA "text\n"
sed -n 's/^[0-9a-f]*:[a-z]*:debugstr:OutputDebugStringA "\(.*\)"$/\1/p' "$work/wine.log" |
  sed 's/\\n$//; s/\\\\/\\/g' >"$out/debug.log"

failed=0
fail() { echo "wine-smoke: FAIL: $*" >&2; failed=1; }
status=$(cat "$work/status")
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  fail "the program did not end within the time limit (a message box, or a hang)"
elif [ "$status" -ne 43 ]; then
  fail "exit status $status, expected 43 (the auto-kill's 555 modulo 256)"
fi
for line in "** Tarvex Initialising D3D **" \
            "Tarvex AUTOKILL : $((frames + 1)) frames elapsed, quitting application" \
            "Tarvex : Screen capture successful" \
            "Tarvex : End of program"; do
  grep -qxF "$line" "$out/debug.log" || fail "debug output lacks \"$line\""
done
if grep -q '\*ERROR\*' "$out/debug.log"; then
  fail "the shell reported an error:"; grep '\*ERROR\*' "$out/debug.log" >&2
fi

capture=$work/prefix/drive_c/capture/Screen00.bmp
if [ ! -f "$capture" ]; then
  fail "no capture file Screen00.bmp"
elif [ "$(head -c 2 "$capture")" != "BM" ] || [ "$(stat -c %s "$capture")" -le 54 ]; then
  fail "Screen00.bmp is not a bitmap file"
else
  cp "$capture" "$out/Screen00.bmp"
  if command -v convert >/dev/null 2>&1; then
    timeout -k 5 60 convert "$out/Screen00.bmp" "$out/Screen00.png" || fail "ImageMagick could not read Screen00.bmp"
    [ -f "$out/Screen00.png" ] && echo "wine-smoke: capture $(timeout 30 identify -format '%w x %h, %[bit-depth]-bit' "$out/Screen00.png" 2>/dev/null || true)"
  fi
fi

if [ "$failed" -ne 0 ]; then
  echo "wine-smoke: debug output:" >&2
  sed 's/^/  /' "$out/debug.log" >&2
  exit 1
fi
echo "wine-smoke: PASS: exit status 43, start-up and auto-kill lines, capture at frame $capture_frame"
[ -n "$keep_dir" ] && echo "wine-smoke: results in $keep_dir"
exit 0
