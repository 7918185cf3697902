#!/usr/bin/env bash
# Makes an animated picture (GIF or WebP) of the demo: runs it headless with a key
# script, records a clip with -RECORD=first,count, and assembles the frames.
#
#   bash scripts/clip.sh [options] OUTPUT.gif|OUTPUT.webp [-- program options]
#
#   --keys FILE        key script replayed during the run (default: a fly-by that
#                      turns, walks and fires; see below)
#   --record F,C       record C frames from frame F (default 20,72)
#   --every N          keep every Nth recorded frame (default 2)
#   --width W          width of the picture in pixels (default 320)
#   --fps N            frames per second of the picture (default 15)
#   --colours N        GIF palette size, 2 to 256 (default 64)
#   --program PATH     the vantrel program (default build/app/vantrel, built when
#                      missing)
#
# Needs ImageMagick (GIF, and WebP where it was built with it) or, for WebP
# without it, ffmpeg; what is missing is installed with apt-get when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

die() {
  echo "clip.sh: $*" >&2
  exit 2
}

whole_number() { [[ $1 =~ ^[0-9]{1,6}$ ]]; }

keys=""
record="20,72"
every=2
width=320
fps=15
colours=64
program=build/app/vantrel
output=""
while [ $# -gt 0 ]; do
  case $1 in
    --keys) [ $# -ge 2 ] || die "--keys needs a file"; keys=$2; shift 2 ;;
    --record) [ $# -ge 2 ] || die "--record needs first,count"; record=$2; shift 2 ;;
    --every) [ $# -ge 2 ] || die "--every needs a number"; every=$2; shift 2 ;;
    --width) [ $# -ge 2 ] || die "--width needs a number"; width=$2; shift 2 ;;
    --fps) [ $# -ge 2 ] || die "--fps needs a number"; fps=$2; shift 2 ;;
    --colours | --colors) [ $# -ge 2 ] || die "--colours needs a number"; colours=$2; shift 2 ;;
    --program) [ $# -ge 2 ] || die "--program needs a path"; program=$2; shift 2 ;;
    -h | --help) usage ;;
    --) shift; break ;;
    -*) die "unknown option $1 (see --help)" ;;
    *) [ -z "$output" ] || die "one output file only ($output, $1)"; output=$1; shift ;;
  esac
done
[ -n "$output" ] || usage

[[ $record =~ ^([0-9]{1,6}),([0-9]{1,5})$ ]] || die "--record wants first,count (two whole numbers), not '$record'"
first=${BASH_REMATCH[1]}
count=${BASH_REMATCH[2]}
[ "$count" -ge 1 ] && [ "$count" -le 10000 ] || die "--record: count must be 1 to 10000, not $count"
whole_number "$every" && [ "$every" -ge 1 ] || die "--every must be a whole number from 1, not '$every'"
whole_number "$width" && [ "$width" -ge 16 ] && [ "$width" -le 4096 ] ||
  die "--width must be 16 to 4096 pixels, not '$width'"
whole_number "$fps" && [ "$fps" -ge 1 ] && [ "$fps" -le 100 ] || die "--fps must be 1 to 100, not '$fps'"
whole_number "$colours" && [ "$colours" -ge 2 ] && [ "$colours" -le 256 ] ||
  die "--colours must be 2 to 256, not '$colours'"
[ -z "$keys" ] || [ -f "$keys" ] || die "no key script at '$keys'"
case $output in
  *.gif | *.GIF) format=gif ;;
  *.webp | *.WEBP) format=webp ;;
  *) die "the output must end in .gif or .webp, not '$output'" ;;
esac
[ -d "$(dirname "$output")" ] || die "no folder for '$output'"

# ---- Tools ----
install_packages() {
  if [ "$(id -u)" -ne 0 ]; then
    die "$* missing: install it (apt-get install $*) or run as root"
  fi
  echo "clip.sh: installing $*" >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$@" >/dev/null ||
    { apt-get update >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$@" >/dev/null; } ||
    die "could not install $*"
}

command -v python3 >/dev/null || install_packages python3
command -v convert >/dev/null || install_packages imagemagick
webp_tool=convert
if [ "$format" = webp ] && ! convert -list format 2>/dev/null | grep -qi '^ *WEBP'; then
  command -v ffmpeg >/dev/null || install_packages ffmpeg
  webp_tool=ffmpeg
fi

if [ ! -x "$program" ]; then
  [ "$program" = build/app/vantrel ] || die "no program at '$program'"
  echo "clip.sh: building the program" >&2
  bash scripts/build.sh build >/dev/null
  cmake --build build --target vantrel >/dev/null
fi

# ---- The run ----
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -z "$keys" ]; then
  keys=$work/fly-by.keys
  cat >"$keys" <<'KEYS'
# Turn away while flying forward, fire, and turn back: the trail follows the wings
# and the tail, and the flashes streak off.
10 down LEFT
28 up LEFT
30 down UP
40 up UP
44 press SPACE
56 down RIGHT
80 up RIGHT
KEYS
fi
mkdir -p "$work/frames"
last=$((first + count + 1))
set +e
VANTREL_BACKEND=headless VANTREL_KEYS="$keys" "$program" "-AUTOKILL_TIME=$last" "-RECORD=$first,$count" \
  "-CAPTURE_DIR=\"$work/frames/\"" "$@" 2>"$work/run.log"
status=$?
set -e
# The auto-kill ends the run with 555, seen here as 43.
if [ "$status" -ne 43 ]; then
  cat "$work/run.log" >&2
  die "the run ended with status $status"
fi
mapfile -t frames < <(ls "$work/frames"/Clip00_*.bmp 2>/dev/null | awk -v every="$every" '(NR - 1) % every == 0')
if [ "${#frames[@]}" -eq 0 ]; then
  grep -i "clip\|warning\|error" "$work/run.log" >&2 || true
  die "the run recorded no frames"
fi

# ---- The picture ----
delay=$(((100 + fps / 2) / fps))  # hundredths of a second, as GIF keeps them
partial=$work/picture.$format
if [ "$format" = gif ]; then
  # One palette for the whole clip and no dithering: the still sky then stays the
  # same from frame to frame and only what moves is stored, several times smaller.
  convert "${frames[@]}" -resize "${width}x" +append -colors "$colours" -unique-colors "$work/palette.png"
  convert -delay "$delay" -loop 0 "${frames[@]}" -resize "${width}x" -dither None -remap "$work/palette.png" \
    -layers OptimizeTransparency "$partial"
elif [ "$webp_tool" = convert ]; then
  convert -delay "$delay" -loop 0 "${frames[@]}" -resize "${width}x" -quality 70 -define webp:method=6 "$partial"
else
  i=0
  for f in "${frames[@]}"; do
    cp "$f" "$work/seq_$(printf %04d $i).bmp"
    i=$((i + 1))
  done
  ffmpeg -loglevel error -framerate "$fps" -i "$work/seq_%04d.bmp" -vf "scale=${width}:-1" -loop 0 -quality 70 \
    "$partial"
fi
# Moved into place whole: a failed assembly leaves no half-written picture.
mv -f "$partial" "$output"
echo "clip.sh: $output, ${#frames[@]} frames, $(stat -c %s "$output") bytes"
