#!/usr/bin/env bash
# Which backend runs: without a display the program runs headless and opens no
# window (an auto-kill run ends with its status, 555 seen as 43); with the sdl
# backend asked for and a display that cannot be opened it stops with a message
# and status 2, never quietly going headless. Needs no X display of its own.
source "$(dirname "$0")/lib.sh"

set +e
env -u DISPLAY -u WAYLAND_DISPLAY -u VANTREL_BACKEND timeout -k 5 60 "$E2E_PROGRAM" -AUTOKILL_TIME=10 \
  >"$E2E_LOG" 2>&1
status=$?
set -e
[ "$status" -eq 43 ] || fail "a run without a display ended with $status, expected the auto-kill's 43"
e2e_log_has "AUTOKILL" || fail "no auto-kill line"

set +e
DISPLAY=":31999" VANTREL_BACKEND=sdl SDL_VIDEODRIVER=x11 timeout -k 5 60 "$E2E_PROGRAM" -AUTOKILL_TIME=10 \
  >"$E2E_LOG" 2>&1
status=$?
set -e
[ "$status" -eq 2 ] || fail "a display that cannot be opened ended with $status, expected 2"
e2e_log_has "cannot open the display" || fail "no message about the display"
e2e_log_has "AUTOKILL" && fail "the program ran although its display could not be opened"
echo "PASS"
