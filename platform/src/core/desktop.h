// The desktop that DirectDraw and the window manager share: the screen's pixel
// memory (what the user sees, in the desktop's own depth), display mode switches,
// exclusive mode, presentation and the vertical blank. Implemented by the window
// manager (win32/); DirectDraw (ddraw/) calls it. Everything on the one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/win32_types.h"

namespace platform::desktop {

// The screen's memory: width x height pixels at `bitsPerPixel` (16, 24 or 32; 8
// for a palettised desktop, which nothing draws into), rows `pitch` bytes apart.
// Pixels are little-endian X8R8G8B8 at 32 bits, B, G, R bytes at 24, R5G6B5 at 16.
struct ScreenMemory {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bitsPerPixel = 32;
  uint32_t pitch = 0;
  std::vector<uint8_t> bytes;
};

ScreenMemory& screen();

// Switches the display mode: the screen memory is resized (and cleared), the
// backend follows, GetSystemMetrics and GetDeviceCaps report the new size and depth,
// and every top-level window is sent WM_DISPLAYCHANGE; the exclusive window, if
// any, is moved and sized to cover the new screen (WM_MOVE, WM_SIZE sent).
// Returns false when the mode cannot be shown.
bool setDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
// Puts the desktop's own mode back (the one the machine description gives).
void restoreDisplayMode();
bool isDesktopMode();

// Exclusive full-screen ownership by one window (null: none). Entering and leaving
// sends WM_ACTIVATEAPP-free notifications only to the backend.
void setExclusiveWindow(HWND window);
HWND exclusiveWindow();

// One presentation happened (a Flip, or a Blt to the primary surface): the backend
// shows the screen and the key script advances by one frame.
void framePresented();
// A presentation whose pixels are still on their way into the screen memory (a
// device copies them there behind its drawing): it counts (and the key script
// advances) now, and `pixelsDone`, which returns once the pixels are in place, is
// called when the screen is next needed: at the next presentation (so at most one
// frame waits), before anyone else reads or writes the screen's memory or changes
// the mode, and before the program waits for messages. Until then nobody touches
// the screen's memory. The backend is shown the screen then.
void presentLater(std::function<void()> pixelsDone);
// Writes and shows the presentation that waits, if any (see presentLater).
void settleScreen();

// Blocks until the next vertical blank (sdl backend); returns at once headless.
void waitVerticalBlank();
// Whether the display is inside the vertical blank right now (from the clock: a
// manual test clock stands still, so never spin on these two).
bool inVerticalBlank();
uint32_t scanLine();

// Visible part of a window's client area, in screen coordinates, clipped to the
// screen (empty when minimised, hidden or destroyed).
bool visibleClientRect(HWND window, RECT* rect);

// Counts display mode changes (ours and other programs'), so that DirectDraw can
// tell that its surfaces were lost since it last looked.
uint32_t modeChangeCount();
// The desktop's own mode (what restoreDisplayMode goes back to).
void desktopMode(uint32_t* width, uint32_t* height, uint32_t* bitsPerPixel);
// Another program holds the display exclusively (tests set it).
bool heldByOtherProgram();
// Presentations so far.
uint32_t framesPresented();
// The screen memory was written outside a presentation (GDI): show it soon.
void screenChanged();

// The application gained or lost the foreground (after WM_ACTIVATEAPP went out):
// DirectDraw minimises and gives the display back on a loss in exclusive mode.
using ActivationListener = void (*)(bool active);
void setActivationListener(ActivationListener listener);
void notifyActivation(bool active);

}  // namespace platform::desktop
