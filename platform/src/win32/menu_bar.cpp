// The main window's menu bar in use: the one tracker, fed by the user's keys and
// mouse (whatever backend delivers them, or a key script), telling the window what
// happens with the messages Windows sends, and its bar and popups painted into the
// screen memory before every presentation, like the rest of the window.
#include <algorithm>
#include <cstring>

#include "win32/menu_painter.h"
#include "win32/menu_tracker.h"
#include "win32/wm.h"

namespace platform::win32 {
namespace {

using namespace menu_metrics;

class WindowMenuHost final : public MenuHost {
 public:
  HWND window = nullptr;

  void enterMenuLoop(HMENU bar) override {
    sendMessage(window, WM_ENTERMENULOOP, FALSE, 0);
    if (findWindow(window)) sendMessage(window, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    updateCursor();
  }
  void initPopup(HMENU popup, int position) override {
    if (findWindow(window))
      sendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, FALSE));
  }
  void exitMenuLoop() override {
    if (findWindow(window)) sendMessage(window, WM_EXITMENULOOP, FALSE, 0);
    updateCursor();
  }
  void command(UINT id) override {
    // Posted, as Windows does once the menu has closed.
    if (findWindow(window)) postMessage(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  }
};

struct MenuBarState {
  WindowMenuHost host;
  MenuTracker tracker{host};
  RECT hostRect{};  // screen coordinates of the bar's top-left and the area under it
  int barHeight = 0;
  uint64_t generationSeen = ~uint64_t{0};
  uint64_t generation = 0;  // counts changes to any menu
  MenuCanvas canvas;
  bool canvasDirty = true;
  bool altAlone = false;              // Alt went down and nothing else since
  std::vector<MenuRect> shownPopups;  // as last painted
};

MenuBarState& bar() {
  static MenuBarState s;
  return s;
}

// Follows `window`: its menu, and the room its bar and client area take.
void follow(HWND window) {
  MenuBarState& b = bar();
  WindowRef w = findWindow(window);
  if (!w || !isTopLevel(*w)) return;
  if (window != b.host.window) {
    b.tracker.cancel();
    b.host.window = window;
  }
  b.hostRect = hostRectOf(*w, &b.barHeight);
  b.tracker.setArea(b.hostRect.right - b.hostRect.left, b.hostRect.bottom - b.hostRect.top);
  b.tracker.setMenu(w->menuBarShown ? w->menu : nullptr);
  b.generationSeen = b.generation;
  b.canvasDirty = true;
}

// The window whose menu the user works: the one the backend shows.
bool trackMainWindow() {
  HWND main = mainWindow();
  if (!main) return false;
  if (main != bar().host.window) follow(main);
  return bar().host.window != nullptr;
}

bool isAlt(UINT vk) { return vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU; }
bool isLetterOrDigit(UINT vk) { return (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'); }

// Blends `argb` over the screen pixel by its alpha.
void layPixel(int x, int y, uint32_t argb) {
  uint32_t alpha = argb >> 24;
  if (alpha == 0) return;
  uint32_t rgb = argb & 0xFFFFFF;
  if (alpha != 0xFF) {
    uint32_t under = readPixel(x, y);
    uint32_t mixed = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      uint32_t top = (rgb >> shift) & 0xFF, bottom = (under >> shift) & 0xFF;
      mixed |= ((top * alpha + bottom * (255 - alpha) + 127) / 255) << shift;
    }
    rgb = mixed;
  }
  writePixel(x, y, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

void layRect(const MenuCanvas& canvas, const RECT& origin, int x, int y, int width, int height) {
  desktop::ScreenMemory& screen = state().screen;
  // Clipped to the canvas and to the screen.
  const int left = std::max({x, 0, static_cast<int>(-origin.left)});
  const int top = std::max({y, 0, static_cast<int>(-origin.top)});
  const int right = std::min({x + width, canvas.width, static_cast<int>(screen.width) - static_cast<int>(origin.left)});
  const int bottom =
      std::min({y + height, canvas.height, static_cast<int>(screen.height) - static_cast<int>(origin.top)});
  if (left >= right || top >= bottom) return;
  for (int row = top; row < bottom; ++row) {
    const uint32_t* from = canvas.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(canvas.width);
    if (screen.bitsPerPixel != 32) {
      for (int col = left; col < right; ++col) layPixel(origin.left + col, origin.top + row, from[col]);
      continue;
    }
    // The bar is laid again every frame: opaque pixels of a 32-bit screen go straight in.
    uint8_t* to = screen.bytes.data() + static_cast<size_t>(origin.top + row) * screen.pitch;
    for (int col = left; col < right; ++col) {
      const uint32_t argb = from[col];
      if ((argb >> 24) == 0xFF) {
        const uint32_t xrgb = argb & 0xFFFFFF;
        std::memcpy(to + static_cast<size_t>(origin.left + col) * 4, &xrgb, 4);
      } else
        layPixel(origin.left + col, origin.top + row, argb);
    }
  }
  state().screenDirty = true;
}

}  // namespace

void menusChanged() { ++bar().generation; }

void menuWindowChanged(HWND window) {
  MenuBarState& b = bar();
  WindowRef w = findWindow(window);
  if (!w || !isTopLevel(*w)) return;
  // The menu in use is the main window's; another window's changes leave it be.
  if (b.host.window && b.host.window != window && findWindow(b.host.window) && window != mainWindow()) return;
  if ((!w->visible || w->minimized) && window == b.host.window) b.tracker.cancel();
  follow(window);
}

void menuWindowDestroyed(HWND window) {
  MenuBarState& b = bar();
  if (window != b.host.window) return;
  b.tracker.setMenu(nullptr);
  b.host.window = nullptr;
  b.shownPopups.clear();
  b.canvasDirty = true;
}

bool menusActive() { return bar().tracker.active(); }

void cancelMenus() {
  bar().tracker.cancel();
  bar().altAlone = false;
}

void resetMenuBar() {
  MenuBarState& b = bar();
  b.tracker.setMenu(nullptr);
  b.host.window = nullptr;
  b.hostRect = RECT{};
  b.barHeight = 0;
  b.altAlone = false;
  b.shownPopups.clear();
  b.canvasDirty = true;
}

bool userKey(UINT vk, bool down, bool repeat) {
  MenuBarState& b = bar();
  if (!down) {
    // Releases always reach the program, so no key stays down in its eyes.
    postKey(vk, false);
    if (isAlt(vk) && b.altAlone && trackMainWindow()) {
      b.tracker.altTapped();
      b.canvasDirty = true;
    }
    b.altAlone = false;
    return true;
  }
  if (b.tracker.active()) {
    // The menu owns the keyboard while it is up.
    b.altAlone = isAlt(vk) && !repeat;
    if (!isAlt(vk) && b.tracker.keyDown(vk)) b.canvasDirty = true;
    return false;
  }
  if (isAlt(vk)) {
    if (!repeat) b.altAlone = true;
  } else {
    b.altAlone = false;
  }
  postKey(vk, true);
  const bool altHeld = (state().keys.async[VK_MENU] & 0x80) != 0;
  const bool ctrlHeld = (state().keys.async[VK_CONTROL] & 0x80) != 0;
  if (altHeld && !ctrlHeld && isLetterOrDigit(vk) && !repeat && trackMainWindow() && b.tracker.altMnemonic(vk)) {
    b.canvasDirty = true;
  } else if (vk == VK_F10 && !altHeld && !ctrlHeld && !repeat && trackMainWindow()) {
    b.tracker.altTapped();
    b.canvasDirty = true;
  }
  return true;
}

bool menuMouseMove(POINT screen) {
  MenuBarState& b = bar();
  if (!b.tracker.active()) return false;
  if (b.tracker.mouseMove(screen.x - b.hostRect.left, screen.y - b.hostRect.top)) b.canvasDirty = true;
  return true;
}

bool menuMouseButton(POINT screen, bool down) {
  MenuBarState& b = bar();
  const bool wasActive = b.tracker.active();
  if (!wasActive && !trackMainWindow()) return false;
  const int x = screen.x - b.hostRect.left, y = screen.y - b.hostRect.top;
  const bool taken = down ? b.tracker.mouseDown(x, y) : b.tracker.mouseUp(x, y);
  if (taken || wasActive) b.canvasDirty = true;
  if (taken || wasActive || b.tracker.active()) return true;
  // A click on the bar's empty end is the bar's, not the client area's.
  return b.barHeight > 0 && y >= 0 && y < b.barHeight && x >= 0 && x < b.hostRect.right - b.hostRect.left;
}

bool onMenuBar(POINT screen) {
  const MenuBarState& b = bar();
  return b.host.window && b.barHeight > 0 && screen.x >= b.hostRect.left && screen.x < b.hostRect.right &&
         screen.y >= b.hostRect.top && screen.y < b.hostRect.top + b.barHeight;
}

bool pickMenuItem(HWND window, UINT command) {
  WindowRef w = findWindow(window);
  if (!w || !w->menu || !findMenu(w->menu)) return false;
  follow(window);
  // Without a bar on screen (a hidden window, say) the walk still goes item by item.
  bar().tracker.setMenu(w->menu);
  bool picked = bar().tracker.pickCommand(command);
  bar().canvasDirty = true;
  return picked;
}

bool menuLayerChanged() {
  const MenuBarState& b = bar();
  return b.host.window && (b.canvasDirty || b.generationSeen != b.generation);
}

namespace {

// A popup that closed (or moved) uncovered part of the client area: the window
// paints it again, as when a window over it goes away.
void exposeClosedPopups(MenuBarState& b) {
  std::vector<MenuRect> now;
  for (const OpenPopup& popup : b.tracker.popups()) now.push_back(popup.layout.frame);
  for (const MenuRect& old : b.shownPopups) {
    auto same = [&](const MenuRect& r) {
      return r.x == old.x && r.y == old.y && r.width == old.width && r.height == old.height;
    };
    if (std::none_of(now.begin(), now.end(), same)) {
      invalidateWindow(b.host.window, nullptr, true);
      break;
    }
  }
  b.shownPopups = std::move(now);
}

}  // namespace

void paintMenuLayer() {
  MenuBarState& b = bar();
  WindowRef w = findWindow(b.host.window);
  if (!w || !w->visible || w->minimized) return;
  exposeClosedPopups(b);
  if (b.generationSeen != b.generation) {
    // Check marks, greying, or a bar destroyed under us.
    b.generationSeen = b.generation;
    b.tracker.refresh();
    b.canvasDirty = true;
  }
  const bool exclusive = state().exclusiveWindow != nullptr;
  // In full screen the bar shows over the picture only while it is in use.
  const bool showBar = b.barHeight > 0 && (!exclusive || b.tracker.active());
  if (!showBar && !b.tracker.popupOpen()) {
    b.canvasDirty = false;
    return;
  }
  const int width = b.hostRect.right - b.hostRect.left, height = b.hostRect.bottom - b.hostRect.top;
  if (width <= 0 || height <= 0) return;
  if (b.canvas.width != width || b.canvas.height != height) {
    b.canvas.resize(width, height);
    b.canvasDirty = true;
  }
  if (b.canvasDirty) {
    b.canvas.clear(0);
    if (showBar) paintMenuBar(b.canvas, b.tracker);
    paintPopups(b.canvas, b.tracker);
    b.canvasDirty = false;
  }
  if (showBar) layRect(b.canvas, b.hostRect, 0, 0, width, kBarHeight);
  for (const OpenPopup& popup : b.tracker.popups()) {
    const MenuRect& f = popup.layout.frame;
    layRect(b.canvas, b.hostRect, f.x, f.y, f.width + kShadow, f.height + kShadow);
  }
}

}  // namespace platform::win32
