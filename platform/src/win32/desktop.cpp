// The desktop shared with DirectDraw: the screen's memory, display modes, the
// exclusive window, presentation and the vertical blank.
#include <algorithm>

#include "core/clock.h"
#include "core/desktop.h"
#include "core/machine_state.h"
#include "win32/wm.h"

namespace platform::win32 {
namespace {

// Bounds the memory that resizeScreen asks for: at 32 bits the largest mode takes 16384 * 4 *
// 16384 bytes, 1 GiB. It also keeps both sides within the 16-bit halves of the WM_DISPLAYCHANGE
// parameter.
constexpr uint32_t kMaxScreenSide = 16384;

bool validMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  bool depthOk = bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
  return depthOk && width > 0 && height > 0 && width <= kMaxScreenSide && height <= kMaxScreenSide;
}

void broadcastDisplayChange(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  std::vector<HWND> targets;
  // Handles are gathered before the first message goes out, since a window procedure may create or
  // destroy windows and so change the table under the loop.
  for (auto& [value, w] : state().windows)
    if (isTopLevel(*w)) targets.push_back(w->handle);
  for (HWND target : targets)
    sendMessage(target, WM_DISPLAYCHANGE, bitsPerPixel, MAKELPARAM(width, height));
}

// A mode switch: the screen follows, everyone hears of it, and the exclusive window
// is made to cover the new screen.
void switchMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  State& s = state();
  // The memory and the count are updated before the broadcast, so a procedure that asks about the
  // screen during WM_DISPLAYCHANGE finds the new mode.
  resizeScreen(width, height, bitsPerPixel);
  ++s.modeChanges;
  broadcastDisplayChange(width, height, bitsPerPixel);
  // Read after the broadcast, because a window procedure may have changed or destroyed the
  // exclusive window meanwhile.
  HWND exclusive = s.exclusiveWindow;
  if (findWindow(exclusive))
    placeWindow(exclusive, nullptr, 0, 0, static_cast<int>(width), static_cast<int>(height),
                SWP_NOZORDER | SWP_NOACTIVATE);
}

bool sameAsScreen(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  const desktop::ScreenMemory& screen = state().screen;
  return screen.width == width && screen.height == height && screen.bitsPerPixel == bitsPerPixel;
}

desktop::ActivationListener& activationListener() {
  // One slot for the whole process: setting a listener replaces the one before, and null means
  // nobody is told.
  static desktop::ActivationListener listener = nullptr;
  return listener;
}

}  // namespace

void resizeScreen(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  // A pending presentation must finish while the memory still has its old size and layout; the
  // lines below replace both.
  desktop::settleScreen();
  desktop::ScreenMemory& screen = state().screen;
  screen.width = width;
  screen.height = height;
  screen.bitsPerPixel = bitsPerPixel;
  // Rows are padded to a multiple of four bytes: 641 pixels at 24 bits are 1923 bytes, which gives
  // a pitch of 1924. Code that steps from row to row has to use the pitch, not the width.
  screen.pitch = ((width * bitsPerPixel / 8) + 3) & ~3u;
  screen.bytes.assign(static_cast<size_t>(screen.pitch) * height, 0);
  state().screenDirty = true;
}

void changeDesktopMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  if (!validMode(width, height, bitsPerPixel)) return;
  State& s = state();
  // Recorded before the backend is asked, so restoreDisplayMode aims at this mode even when the
  // backend refuses it now.
  s.desktopMode = {width, height, bitsPerPixel};
  if (!backend().setDisplayMode(width, height, bitsPerPixel)) return;
  switchMode(width, height, bitsPerPixel);
}

// The backend is shown the screen, with the menu layer over it.
void showScreen() {
  State& s = state();
  paintMenuLayer();
  // Cleared after the menu layer is painted, so a mark set by that painting does not cause a
  // second presentation.
  s.screenDirty = false;
  backend().present(s.screen);
}

void presentIfDirty() {
  State& s = state();
  // A presentation on its way shows everything when it is settled.
  if (s.pendingPixels) return;
  if (!s.screenDirty && !menuLayerChanged()) return;
  showScreen();
}

}  // namespace platform::win32

namespace platform::desktop {

using namespace platform::win32;

ScreenMemory& screen() { return state().screen; }

bool setDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  if (!validMode(width, height, bitsPerPixel)) return false;
  // The mode is already set: the screen keeps its contents, no change is counted or broadcast, and
  // just the exclusive window is fitted to the screen again.
  if (sameAsScreen(width, height, bitsPerPixel)) {
    HWND exclusive = state().exclusiveWindow;
    if (findWindow(exclusive))
      placeWindow(exclusive, nullptr, 0, 0, static_cast<int>(width), static_cast<int>(height),
                  SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
  }
  if (!backend().setDisplayMode(width, height, bitsPerPixel)) return false;
  switchMode(width, height, bitsPerPixel);
  return true;
}

void restoreDisplayMode() {
  DisplayMode mode = state().desktopMode;
  if (sameAsScreen(mode.width, mode.height, mode.bitsPerPixel)) return;
  backend().setDisplayMode(mode.width, mode.height, mode.bitsPerPixel);
  switchMode(mode.width, mode.height, mode.bitsPerPixel);
}

bool isDesktopMode() {
  DisplayMode mode = state().desktopMode;
  return sameAsScreen(mode.width, mode.height, mode.bitsPerPixel);
}

void setExclusiveWindow(HWND window) {
  State& s = state();
  // A handle that names no window counts as null, which ends exclusive mode.
  if (window && !findWindow(window)) window = nullptr;
  if (s.exclusiveWindow == window) return;
  // An open menu stays open: a program may leave exclusive mode while its menu is in
  // use (so that the menu can be seen) and take it again afterwards.
  s.exclusiveWindow = window;
  backend().setExclusiveWindow(window);
}

HWND exclusiveWindow() {
  HWND window = state().exclusiveWindow;
  // The stored handle may outlive its window, so it is looked up again before it is handed out.
  return findWindow(window) ? window : nullptr;
}

void framePresented() {
  // An earlier delayed frame is finished first, so frames reach the backend in the order they were
  // presented.
  settleScreen();
  State& s = state();
  ++s.framesPresented;
  showScreen();
  backend().framePresented(inputSink());
}

// Counts the frame at once but leaves its pixels to `pixelsDone`, which settleScreen runs when
// something next needs the screen's memory. Until then presentIfDirty holds back.
void presentLater(std::function<void()> pixelsDone) {
  settleScreen();
  State& s = state();
  ++s.framesPresented;
  s.pendingPixels = std::move(pixelsDone);
  backend().framePresented(inputSink());
}

void settleScreen() {
  State& s = state();
  if (!s.pendingPixels) return;
  // The callback is moved out and the slot cleared before it runs, so drawing that comes back here
  // through writePixel or targetOf returns at once instead of running it again.
  std::function<void()> done = std::move(s.pendingPixels);
  s.pendingPixels = nullptr;
  done();
  showScreen();
}

void waitVerticalBlank() { backend().waitVerticalBlank(); }

uint32_t scanLine() {
  // A raster beam from the clock: the visible lines, then about 5% of blank lines.
  const ScreenMemory& s = state().screen;
  uint32_t refresh = std::max<uint32_t>(currentMachine().refreshRate, 1);
  uint64_t periodUs = 1'000'000 / refresh;
  uint64_t totalLines = s.height + s.height / 20 + 1;
  uint64_t nowUs = clock::milliseconds() * 1000;
  return static_cast<uint32_t>((nowUs % periodUs) * totalLines / periodUs);
}

bool inVerticalBlank() { return scanLine() >= state().screen.height; }

bool visibleClientRect(HWND window, RECT* rect) {
  if (!rect) return false;
  *rect = RECT{0, 0, 0, 0};
  WindowRef w = findWindow(window);
  if (!w || !w->visible || w->minimized || w->destroying) return false;
  RECT client = clientRectOnScreen(*w);
  const ScreenMemory& s = state().screen;
  // A client area from -10 to 200 across is cut to 0 to 200. One that lies wholly off the screen
  // comes out empty or inverted, and the caller gets false with a zeroed rectangle.
  RECT clipped{std::max<LONG>(client.left, 0), std::max<LONG>(client.top, 0),
               std::min<LONG>(client.right, static_cast<LONG>(s.width)),
               std::min<LONG>(client.bottom, static_cast<LONG>(s.height))};
  if (clipped.right <= clipped.left || clipped.bottom <= clipped.top) return false;
  *rect = clipped;
  return true;
}

uint32_t modeChangeCount() { return state().modeChanges; }

void desktopMode(uint32_t* width, uint32_t* height, uint32_t* bitsPerPixel) {
  DisplayMode mode = state().desktopMode;
  // A null pointer skips that value, so callers can ask for just the ones they need.
  if (width) *width = mode.width;
  if (height) *height = mode.height;
  if (bitsPerPixel) *bitsPerPixel = mode.bitsPerPixel;
}

bool heldByOtherProgram() { return state().heldByOtherProgram; }

uint32_t framesPresented() { return state().framesPresented; }

void screenChanged() { state().screenDirty = true; }

void setActivationListener(ActivationListener listener) { activationListener() = listener; }

void notifyActivation(bool active) {
  if (ActivationListener listener = activationListener()) listener(active);
}

}  // namespace platform::desktop
