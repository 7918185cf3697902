# Shared steps of the end-to-end tests: a private X display (Xvfb) with a window
# manager (openbox), the program in a real window, synthetic keys and mouse
# (xdotool), and screenshots read at exact colours (ImageMagick). Every step that
# waits is bounded by `timeout -k`, and everything started here is stopped on exit.
# A step never sleeps for a set time hoping that something has happened: it waits
# for the condition itself (e2e_wait_for), with a deadline generous enough for a
# loaded machine (E2E_WAIT seconds, 60 by default), and names the condition when
# the deadline passes. Source it with the program's path as $1.
set -euo pipefail

E2E_PROGRAM=$1
for tool in Xvfb openbox xdotool xprop xwininfo xmessage import convert compare identify; do
  command -v "$tool" >/dev/null || {
    echo "FAIL: $tool is missing (scripts/setup.sh installs what these tests need)"
    exit 1
  }
done
[ -x "$E2E_PROGRAM" ] || { echo "FAIL: no program at '$E2E_PROGRAM'"; exit 1; }
# Leaks reported at exit would belong to the X and GL libraries, not to us; memory
# errors still fail a sanitizer build's run.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
E2E_DIR=$(mktemp -d)
E2E_PIDS=()
E2E_STATUS_FILE="$E2E_DIR/status"
E2E_LOG="$E2E_DIR/program.log"

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ "${E2E_KEEP:-}" = "" ]; then rm -rf "$E2E_DIR"; else echo "kept $E2E_DIR"; fi
}
trap e2e_cleanup EXIT
# A step that fails without a message of its own still says where it stopped.
trap 'echo "FAIL: line $LINENO of $(basename "$0"): \"$BASH_COMMAND\" exited with $?"' ERR

# To standard error, so that a step run inside $(...) is still heard.
fail() {
  {
    echo "FAIL: $*"
    if [ -f "$E2E_LOG" ]; then
      echo "--- program output (last 40 lines) ---"
      tail -n 40 "$E2E_LOG"
    fi
  } >&2
  exit 1
}

# Starts Xvfb on a free display (it picks the number and writes it to fd 3) and
# openbox on it; exports DISPLAY.
e2e_start_display() {
  local size=${1:-1280x1024x24}
  local fd_file="$E2E_DIR/displayfd"
  : >"$fd_file"
  timeout -k 5 600 Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "$size" 3>"$fd_file" \
    >"$E2E_DIR/xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  local i
  for i in $(seq 100); do
    [ -s "$fd_file" ] && break
    sleep 0.1
  done
  [ -s "$fd_file" ] || fail "Xvfb did not start: $(cat "$E2E_DIR/xvfb.log")"
  export DISPLAY=":$(tr -d '\n' <"$fd_file")"
  timeout -k 5 600 openbox >"$E2E_DIR/openbox.log" 2>&1 &
  E2E_PIDS+=($!)
  for i in $(seq 100); do
    timeout -k 1 2 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    sleep 0.1
  done
  fail "openbox did not start"
}

# Starts the program in a real window with the given arguments; its exit status
# lands in $E2E_STATUS_FILE. A display that cannot be opened must fail loudly, so
# SDL may use X11 only.
e2e_start_program() {
  rm -f "$E2E_STATUS_FILE"
  (
    set +e
    SDL_VIDEODRIVER=x11 VANTREL_BACKEND=sdl timeout -k 5 "${E2E_RUN_SECONDS:-500}" "$E2E_PROGRAM" "$@" \
      >"$E2E_LOG" 2>&1
    echo $? >"$E2E_STATUS_FILE"
  ) &
  E2E_PIDS+=($!)
}

# The program's window id, once it is mapped (fails after E2E_WAIT s).
e2e_window() {
  local id
  id=$(timeout -k 2 "${E2E_WAIT:-60}" xdotool search --sync --onlyvisible --class vantrel 2>/dev/null | head -n 1) ||
    true
  [ -n "$id" ] || id=$(timeout -k 2 10 xdotool search --onlyvisible --name . 2>/dev/null | head -n 1) || true
  [ -n "$id" ] || fail "waited ${E2E_WAIT:-60} s for: the program's window to be mapped"
  echo "$id"
}

# Absolute X Y W H of a window's content (the menu bar and the client area).
e2e_geometry() {
  timeout -k 2 10 xwininfo -id "$1" | awk '
    /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print x, y, w, h}'
}

e2e_key() { timeout -k 2 10 xdotool key --delay 60 "$@"; }
e2e_click() { timeout -k 2 10 xdotool mousemove --sync "$1" "$2" click 1; }

# Waits until the program has ended; returns its exit status (fails after $1 s,
# E2E_WAIT by default).
e2e_wait_exit() {
  local seconds=${1:-${E2E_WAIT:-60}}
  local deadline=$((SECONDS + seconds))
  until [ -s "$E2E_STATUS_FILE" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "waited $seconds s for: the program to end"
    sleep 0.1
  done
  cat "$E2E_STATUS_FILE"
}

e2e_alive() { [ ! -s "$E2E_STATUS_FILE" ]; }

# Screenshot of the whole screen at exact colours.
e2e_shot() { timeout -k 2 20 import -window root "$1"; }

# "R G B" of one pixel of a picture.
e2e_pixel() {
  timeout -k 2 20 convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- |
    sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}

# Number of distinct colours in a region W H X Y of a picture.
e2e_colours() {
  timeout -k 2 20 convert "$1" -crop "$2x$3+$4+$5" +repage -format "%k" info:
}

# Mean absolute difference (0 .. 1) between two regions of the same size.
e2e_difference() {
  # compare's status tells whether the pictures differ, which is not a failure here.
  { timeout -k 2 20 compare -metric MAE "$1" "$2" null: 2>&1 || true; } | sed -n 's/.*(\(.*\)).*/\1/p'
}

# Lines the program wrote that contain a fragment.
e2e_log_has() { grep -qF -- "$1" "$E2E_LOG"; }

# Polls a condition (a shell command) for up to $1 seconds of wall time.
e2e_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Waits until a condition (a shell command and its arguments) holds; fails after
# E2E_WAIT seconds naming it: e2e_wait_for "the popup to open" popup_open.
e2e_wait_for() {
  local what=$1
  shift
  e2e_until "${E2E_WAIT:-60}" "$@" || fail "waited ${E2E_WAIT:-60} s for: $what"
}

# Whether Direct3D has been set up at least $1 times.
e2e_set_ups_at_least() { [ "$(grep -c 'Initialising D3D' "$E2E_LOG" || true)" -ge "$1" ]; }

# Waits until the program has set up Direct3D (the first time), or fails.
e2e_wait_ready() { e2e_wait_for "Direct3D to be set up" e2e_set_ups_at_least 1; }

# Information lines (Tab) written so far.
e2e_info_lines() { grep -cE ' fps$' "$E2E_LOG" || true; }

# Presses Tab and waits (up to 5 s) for the information line it writes; whether
# that line says more than 0 fps, that is, the program has measured frames.
e2e_info_shows_frames() {
  local lines
  lines=$(e2e_info_lines)
  e2e_key Tab
  e2e_until 5 bash -c "[ \$(grep -cE ' fps\$' '$E2E_LOG') -gt $lines ]" || return 1
  grep -E ' fps$' "$E2E_LOG" | tail -n 1 | grep -qvE '(^| )0(\.0+)? fps$'
}

# Whether the program has taken every key sent so far: keys are taken in the order
# they were typed, so a Tab sent now writes its information line after them.
e2e_keys_taken() {
  local lines
  lines=$(e2e_info_lines)
  e2e_key Tab
  e2e_until 5 bash -c "[ \$(grep -cE ' fps\$' '$E2E_LOG') -gt $lines ]"
}

# Screenshot of a window's client area (below the 19-pixel menu bar) into $2.
e2e_client_shot() {
  local cx cy cw ch
  read -r cx cy cw ch < <(e2e_geometry "$1")
  e2e_shot "$E2E_DIR/client-whole.png"
  timeout -k 2 10 convert "$E2E_DIR/client-whole.png" -crop "${cw}x$((ch - 19))+$cx+$((cy + 19))" +repage "$2"
}

# Whether the client area's picture changes between two shots: frames are being
# drawn (the demo never stands still).
e2e_client_changes() {
  e2e_client_shot "$1" "$E2E_DIR/changes0.png"
  e2e_client_shot "$1" "$E2E_DIR/changes1.png"
  awk -v d="$(e2e_difference "$E2E_DIR/changes0.png" "$E2E_DIR/changes1.png")" 'BEGIN { exit !(d > 0) }'
}

# Whether the client area's picture stays the same over half a second: an inactive
# program draws nothing.
e2e_client_still() {
  e2e_client_shot "$1" "$E2E_DIR/still0.png"
  sleep 0.5
  e2e_client_shot "$1" "$E2E_DIR/still1.png"
  awk -v d="$(e2e_difference "$E2E_DIR/still0.png" "$E2E_DIR/still1.png")" 'BEGIN { exit !(d == 0) }'
}

# Whether pixel X Y of a fresh screenshot is "R G B".
e2e_screen_pixel_is() {
  e2e_shot "$E2E_DIR/pixel.png"
  [ "$(e2e_pixel "$E2E_DIR/pixel.png" "$1" "$2")" = "$3" ]
}

# Whether window $1 is the active window (the window manager's word for it).
e2e_has_focus() { [ "$(timeout -k 2 10 xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# Opens a small window of another program at the top left and gives it the focus;
# waits until it has it.
e2e_focus_elsewhere() {
  timeout -k 2 120 xmessage -geometry +0+0 "elsewhere" >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  local other
  other=$(timeout -k 2 "${E2E_WAIT:-60}" xdotool search --sync --onlyvisible --class xmessage | head -n 1)
  [ -n "$other" ] || fail "waited ${E2E_WAIT:-60} s for: another program's window to appear"
  timeout -k 2 10 xdotool windowactivate --sync "$other" 2>/dev/null || true
  e2e_wait_for "the other program's window to take the focus" e2e_has_focus "$other"
}

# Gives window $1 the focus back, and waits until it has it.
e2e_focus() {
  timeout -k 2 10 xdotool windowactivate --sync "$1" 2>/dev/null || true
  e2e_wait_for "the program's window to take the focus" e2e_has_focus "$1"
}
