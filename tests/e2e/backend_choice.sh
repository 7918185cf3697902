#!/usr/bin/env bash
# Which backend runs: without a display the program runs headless and opens no
# window (an auto-kill run ends with its status, 555 seen as 43); with a display
# named that cannot be opened, whether the sdl backend is asked for or chosen
# because the display is named, it stops with a message and status 2 before the
# program runs, never quietly going headless. Needs no X display of its own.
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

# No backend named: the display in the environment is the choice. SDL is left to
# pick its video driver, as for a user; the capture the run asks for must not be
# written by a program that quietly went headless.
mkdir "$E2E_DIR/captures"
set +e
env -u VANTREL_BACKEND -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=":987654" timeout -k 5 60 "$E2E_PROGRAM" \
  -AUTOKILL_TIME=10 -CAPTURE=0 "-CAPTURE_DIR=$E2E_DIR/captures/" >"$E2E_LOG" 2>&1
status=$?
set -e
[ "$status" -eq 2 ] || fail "an unset VANTREL_BACKEND with a display that cannot be opened ended with $status, expected 2"
e2e_log_has 'DISPLAY=":987654"' || fail "the message does not name the display"
e2e_log_has "VANTREL_BACKEND=headless" || fail "the message does not say how to run headless"
e2e_log_has "AUTOKILL" && fail "the program ran although its display could not be opened"
[ -z "$(ls -A "$E2E_DIR/captures")" ] || fail "a capture was written: $(ls "$E2E_DIR/captures")"
echo "PASS"
