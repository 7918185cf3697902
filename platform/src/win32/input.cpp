// The keyboard and mouse as the program sees them, and the road every user event
// takes into the message queue (from the backend, a key script or a test): through
// the menus first (menu_bar.cpp), then to the main window.
#include <algorithm>

#include "win32/wm.h"

namespace platform::win32 {
namespace {

// The two bits of a cell in `keys.async` and `keys.sync`. The first table changes as input
// arrives, the second for keys as their messages are retrieved.
constexpr uint8_t kDown = 0x80;
constexpr uint8_t kToggled = 0x01;

// Key messages carry the generic modifier code, so both sides of Shift, Control and Alt are folded
// into one here.
UINT genericKey(UINT vk) {
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return vk;
  }
}

bool isToggleKey(UINT vk) { return vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL; }

bool isExtendedKey(UINT vk) {
  // VK_PRIOR to VK_DOWN is one run of codes that also takes in Next, End, Home and the other
  // arrows.
  return (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE || vk == VK_RCONTROL ||
         vk == VK_RMENU || vk == VK_DIVIDE || vk == VK_NUMLOCK;
}

// Set-1 scan codes of the keys a script or test is likely to use; 0 for the rest.
UINT scanCode(UINT vk) {
  // postKey looks up the generic code, so the sided modifiers need no entries.
  static const struct {
    UINT vk, scan;
  } table[] = {{VK_ESCAPE, 0x01}, {VK_BACK, 0x0E}, {VK_TAB, 0x0F},    {VK_RETURN, 0x1C}, {VK_CONTROL, 0x1D},
               {VK_SHIFT, 0x2A},  {VK_MENU, 0x38}, {VK_SPACE, 0x39},  {VK_CAPITAL, 0x3A}, {VK_F1, 0x3B},
               {VK_F2, 0x3C},     {VK_F3, 0x3D},   {VK_F4, 0x3E},     {VK_F5, 0x3F},     {VK_F6, 0x40},
               {VK_F7, 0x41},     {VK_F8, 0x42},   {VK_F9, 0x43},     {VK_F10, 0x44},    {VK_F11, 0x57},
               {VK_F12, 0x58},    {VK_HOME, 0x47}, {VK_UP, 0x48},     {VK_PRIOR, 0x49},  {VK_LEFT, 0x4B},
               {VK_RIGHT, 0x4D},  {VK_END, 0x4F},  {VK_DOWN, 0x50},   {VK_NEXT, 0x51},   {VK_INSERT, 0x52},
               {VK_DELETE, 0x53}, {'A', 0x1E},     {'Z', 0x2C},       {'1', 0x02},       {'0', 0x0B}};
  for (const auto& entry : table)
    if (entry.vk == vk) return entry.scan;
  return 0;
}

void setAsync(UINT vk, bool down) {
  uint8_t& cell = state().keys.async[vk];
  bool wasDown = (cell & kDown) != 0;
  // The toggle flips just when the key goes from up to down; repeats of a held key leave it alone.
  if (down && !wasDown && isToggleKey(vk)) cell ^= kToggled;
  cell = static_cast<uint8_t>(down ? (cell | kDown) : (cell & ~kDown));
  // Stays set after the key is released, so GetAsyncKeyState can report a press that fell between
  // two queries.
  if (down) state().keys.pressedSinceQuery[vk] = true;
}

bool asyncDown(UINT vk) { return (state().keys.async[vk] & kDown) != 0; }

void updateGeneric(UINT vk, UINT generic, bool down) {
  if (vk == generic) {
    setAsync(vk, down);
    return;
  }
  setAsync(vk, down);
  UINT left = generic == VK_SHIFT ? VK_LSHIFT : generic == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
  // The right-hand code directly follows the left-hand one. With both Shift keys held, releasing
  // one leaves VK_SHIFT down because the other still counts.
  setAsync(generic, asyncDown(left) || asyncDown(left + 1));
}

POINT clientPoint(HWND window) {
  POINT p = state().cursorPos;
  ScreenToClient(window, &p);
  return p;
}

UINT buttonMessage(UINT vkButton, bool down) {
  switch (vkButton) {
    case VK_RBUTTON: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case VK_MBUTTON: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
  }
}

// Reads the async table, so in mouseButton it has to follow setAsync: a press then carries its own
// button's flag and a release does not.
WPARAM mouseKeyFlags() {
  WPARAM flags = 0;
  if (asyncDown(VK_LBUTTON)) flags |= 0x0001;
  if (asyncDown(VK_RBUTTON)) flags |= 0x0002;
  if (asyncDown(VK_SHIFT)) flags |= 0x0004;
  if (asyncDown(VK_CONTROL)) flags |= 0x0008;
  if (asyncDown(VK_MBUTTON)) flags |= 0x0010;
  return flags;
}

// Turns backend events into changes of the shared state and messages to the main window. It has no
// fields of its own; the menus are asked first where a mouse event could be theirs.
class WindowManagerInput final : public InputSink {
 public:
  void keyEvent(UINT vk, bool down) override {
    if (vk == 0 || vk > 254) return;
    // Whether the key is a repeat is asked before the event is recorded, while the table still
    // shows the earlier state.
    userKey(vk, down, down && asyncDown(vk));
  }

  void mouseMove(int x, int y) override {
    State& s = state();
    s.cursorPos = POINT{x, y};
    // Menus get the unclipped position, so a program's cursor clip does not keep the user from
    // reaching them.
    if (menuMouseMove(s.cursorPos)) return;
    if (s.cursorClipped) {
      // The right edge is excluded, so a clip from 0 to 640 stops at 639. The inner max keeps the
      // upper bound from falling below the lower one for an empty clip, which std::clamp does not
      // allow.
      s.cursorPos.x = std::clamp(s.cursorPos.x, s.cursorClip.left, std::max(s.cursorClip.left, s.cursorClip.right - 1));
      s.cursorPos.y = std::clamp(s.cursorPos.y, s.cursorClip.top, std::max(s.cursorClip.top, s.cursorClip.bottom - 1));
    }
    if (onMenuBar(s.cursorPos)) return;  // the window frame's, not the client area's
    if (HWND target = mainWindow()) {
      POINT p = clientPoint(target);
      postMessage(target, WM_MOUSEMOVE, mouseKeyFlags(), MAKELPARAM(p.x, p.y));
    }
  }

  void mouseButton(UINT vkButton, bool down) override {
    if (vkButton != VK_LBUTTON && vkButton != VK_RBUTTON && vkButton != VK_MBUTTON) return;
    if (vkButton == VK_LBUTTON && menuMouseButton(state().cursorPos, down)) return;
    // While a menu is open or the pointer is on the bar, the program sees neither a message nor a
    // change of button state.
    if (menusActive() || onMenuBar(state().cursorPos)) return;
    setAsync(vkButton, down);
    // noteKeyMessageRetrieved handles key messages alone, so the button's sync state is set here.
    state().keys.sync[vkButton] = static_cast<uint8_t>(down ? kDown : 0);
    if (HWND target = mainWindow()) {
      POINT p = clientPoint(target);
      postMessage(target, buttonMessage(vkButton, down), mouseKeyFlags(), MAKELPARAM(p.x, p.y));
    }
  }

  void systemCommand(WPARAM command) override {
    if (HWND target = mainWindow()) postMessage(target, WM_SYSCOMMAND, command, 0);
  }

  bool menuCommand(UINT command) override { return pickMenuItem(mainWindow(), command); }

  void activation(bool active) override {
    // Open menus are closed before the program learns that it is no longer active.
    if (!active) cancelMenus();
    testing::setApplicationActive(active);
  }

  void userResize(int clientWidth, int clientHeight) override {
    cancelMenus();
    testing::resizeWindow(mainWindow(), clientWidth, clientHeight);
  }

  void userMove(int x, int y) override {
    HWND target = mainWindow();
    WindowRef w = findWindow(target);
    if (!w || w->minimized || !w->visible) return;
    int barHeight = 0;
    RECT host = hostRectOf(*w, &barHeight);
    // The position is that of the host rectangle, which may differ from the window's own, so the
    // window is moved by the difference: a host going from 100 to 130 shifts it by 30. No
    // difference means no move and no messages.
    const int dx = x - host.left, dy = y - host.top;
    if (dx == 0 && dy == 0) return;
    // What dragging the caption does on Windows, with the window procedure's say.
    testing::moveWindow(target, w->rect.left + dx, w->rect.top + dy);
  }

  // Asks the window procedure for its limits by offering it a frame with no client area and then a
  // huge one through WM_SIZING, and reading back what it made of them. The results are written
  // just when true is returned.
  bool clientSizeLimits(POINT* smallest, POINT* largest) override {
    HWND target = mainWindow();
    WindowRef w = findWindow(target);
    if (!w || w->minimized || !(w->style & WS_THICKFRAME)) return false;
    const RECT insets = w->clientInsets;
    const int frameW = insets.left + insets.right;
    const int frameH = insets.top + insets.bottom;
    const RECT at = w->rect;
    constexpr int kLarge = 16384;
    // With a frame 8 pixels wide, a procedure that widens this to 328 yields a smallest client
    // width of 320. One that changes nothing gives the fallback of 1 x 0.
    RECT low{at.left, at.top, at.left + frameW, at.top + frameH};
    RECT high{at.left, at.top, at.left + frameW + kLarge, at.top + frameH + kLarge};
    sendMessage(target, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&low));
    // The procedure may destroy the window while handling the message, so it is looked up again
    // after both calls.
    if (!findWindow(target)) return false;
    sendMessage(target, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&high));
    if (!findWindow(target)) return false;
    *smallest = POINT{std::max<LONG>(low.right - low.left - frameW, 1), std::max<LONG>(low.bottom - low.top - frameH, 0)};
    *largest = POINT{std::max<LONG>(high.right - high.left - frameW, smallest->x),
                     std::max<LONG>(high.bottom - high.top - frameH, smallest->y)};
    return true;
  }

  void desktopChange(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override {
    changeDesktopMode(width, height, bitsPerPixel);
  }

  void queueAnswer(int answer) override { state().scriptedAnswers.push_back(answer); }
};

}  // namespace

InputSink& inputSink() {
  static WindowManagerInput sink;
  return sink;
}

// Records the key in the async table and posts its message with the generic code. The sync table
// is left alone until the message is retrieved.
void postKey(UINT vk, bool down) {
  if (vk == 0 || vk > 254) return;
  UINT generic = genericKey(vk);
  // Must be read before updateGeneric, or a first press would look like a repeat in bit 30.
  bool wasDown = asyncDown(generic);
  updateGeneric(vk, generic, down);
  // When Alt itself is released the table already shows it up, so the key is compared too and its
  // release still goes out as WM_SYSKEYUP.
  bool alt = asyncDown(VK_MENU) || generic == VK_MENU;
  bool control = asyncDown(VK_CONTROL);
  // Control held with Alt makes an ordinary key message; F10 is a system key even by itself.
  bool system = (alt && !control) || generic == VK_F10;
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // The repeat count is 1. A first press of the right Control key gives 0x011D0001: scan code 0x1D
  // and the extended bit 24. Its release adds bits 30 and 31, making 0xC11D0001.
  LPARAM lParam = 1 | (static_cast<LPARAM>(scanCode(generic)) << 16);
  if (isExtendedKey(vk)) lParam |= LPARAM(1) << 24;
  if (alt && system) lParam |= LPARAM(1) << 29;
  if (wasDown || !down) lParam |= LPARAM(1) << 30;
  if (!down) lParam |= LPARAM(1) << 31;
  postMessage(mainWindow(), message, generic, lParam);
}

// Brings the sync table up to the message just taken, so GetKeyState agrees with the point the
// program has reached in its queue, not with keys pressed since.
void noteKeyMessageRetrieved(const MSG& msg) {
  bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  bool up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
  if ((!down && !up) || msg.wParam > 255) return;
  uint8_t& cell = state().keys.sync[msg.wParam];
  bool wasDown = (cell & kDown) != 0;
  if (down && !wasDown && isToggleKey(static_cast<UINT>(msg.wParam))) cell ^= kToggled;
  cell = static_cast<uint8_t>(down ? (cell | kDown) : (cell & ~kDown));
}

// Answers from the sync table; codes outside 0 to 255 count as up.
bool keyDown(int vk) { return vk >= 0 && vk < 256 && (state().keys.sync[static_cast<size_t>(vk)] & kDown) != 0; }

}  // namespace platform::win32

using namespace platform::win32;

SHORT WINAPI GetAsyncKeyState(int vk) {
  if (vk <= 0 || vk > 255) return 0;
  State& s = state();
  auto index = static_cast<size_t>(vk);
  int value = (s.keys.async[index] & kDown) ? 0x8000 : 0;
  if (s.keys.pressedSinceQuery[index]) value |= 1;
  // Reading uses up the press mark, so a second query without a new press has bit 0 clear.
  s.keys.pressedSinceQuery[index] = false;
  return static_cast<SHORT>(value);
}

SHORT WINAPI GetKeyState(int vk) {
  if (vk <= 0 || vk > 255) return 0;
  uint8_t cell = state().keys.sync[static_cast<size_t>(vk)];
  // The sided modifier keys are answered from their generic key's state.
  if (vk == VK_LSHIFT || vk == VK_RSHIFT || vk == VK_LCONTROL || vk == VK_RCONTROL || vk == VK_LMENU ||
      vk == VK_RMENU)
    cell = static_cast<uint8_t>((cell & kToggled) | (state().keys.async[static_cast<size_t>(vk)] & kDown));
  // The down bit becomes the sign bit of the SHORT, so callers may test for a negative result.
  int value = (cell & kDown) ? 0x8000 : 0;
  value |= cell & kToggled;
  return static_cast<SHORT>(value);
}
