#!/usr/bin/env bash
# Takes the README's screenshot: the program in its window on a private Xvfb with
# openbox, running for a few seconds, with the Buffering menu open so that the menu
# bar's marks, accelerators and greyed items show; the window with its frame is
# cut out of the screen and written to the given PNG (default docs/screenshot.png).
#   tests/e2e/tools/readme_screenshot.sh build/app/vantrel [out.png]
here=$(cd "$(dirname "$0")/.." && pwd)
out=${2:-$here/../../docs/screenshot.png}
source "$here/lib.sh"

e2e_start_display 1280x1024x24
e2e_start_program
window=$(e2e_window)
read -r x y w h < <(e2e_geometry "$window")
e2e_until 10 e2e_log_has "Initialising D3D" || fail "Direct3D was not set up"
sleep "${SCREENSHOT_DELAY:-4}"
e2e_click $((x + 114)) $((y + 9))  # Buffering
sleep 0.3
# Resting on "Z Buffer" highlights it without picking it.
timeout -k 2 10 xdotool mousemove --sync $((x + 150)) $((y + 19 + 3 + 32)) 2>/dev/null || true
sleep 0.5
e2e_shot "$E2E_DIR/screen.png"
mkdir -p "$(dirname "$out")"
# openbox's frame: one pixel of border and a title bar above the content.
timeout -k 2 20 convert "$E2E_DIR/screen.png" -crop "$((w + 2))x$((h + 22))+$((x - 1))+$((y - 21))" +repage "$out"
e2e_key Escape Escape Escape
e2e_wait_exit 20 >/dev/null
echo "wrote $out"
