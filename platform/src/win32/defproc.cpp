// DefWindowProcA: the default processing that a window procedure passes messages
// on to. Only what the program relies on does something; the rest answers as
// Windows answers when nothing needs doing.
#include <algorithm>
#include <cstring>

#include "win32/wm.h"

namespace platform::win32 {
namespace {

constexpr LRESULT kHitClient = 1;
constexpr LRESULT kMouseActivate = 1;

LRESULT systemCommand(HWND window, WPARAM command) {
  // Windows uses the low four bits of the command internally, so they are masked off: 0xF063 still
  // counts as SC_CLOSE, 0xF060.
  switch (command & 0xFFF0) {
    case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); return 0;
    case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); return 0;
    case SC_RESTORE: ShowWindow(window, SW_RESTORE); return 0;
    case SC_CLOSE: sendMessage(window, WM_CLOSE, 0, 0); return 0;
    default: return 0;  // menus, moving and sizing loops are the real backend's
  }
}

// Splits one position change into WM_MOVE and WM_SIZE, each unless its flag says that part did not
// change. A window procedure that keeps WM_WINDOWPOSCHANGED to itself gets neither message from
// here.
LRESULT windowPosChanged(HWND window, const WINDOWPOS* pos) {
  if (!pos) return 0;
  WindowRef w = findWindow(window);
  if (!w) return 0;
  UINT flags = pos->flags;
  if (!(flags & kSwpNoClientMove)) {
    RECT client = clientRectOnScreen(*w);
    sendMessage(window, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
  }
  // The WM_MOVE handler may have destroyed the window or changed it, so it is looked up again and
  // its rectangle measured afresh.
  w = findWindow(window);
  if (!w) return 0;
  if (!(flags & kSwpNoClientSize)) {
    RECT client = clientRectOnScreen(*w);
    // Minimised is tested first, so it wins when a window is marked as both.
    WPARAM type = w->minimized ? SIZE_MINIMIZED : (w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
    sendMessage(window, WM_SIZE, type, MAKELPARAM(client.right - client.left, client.bottom - client.top));
  }
  return 0;
}

LRESULT getText(HWND window, WPARAM size, LPSTR buffer) {
  WindowRef w = findWindow(window);
  if (!w || !buffer || size == 0) return 0;
  // One byte is kept for the terminator: with size 5 the title "Window" is cut to "Wind" plus the
  // zero. Size 0 has been turned away above, so the subtraction cannot wrap.
  size_t count = std::min(w->title.size(), static_cast<size_t>(size) - 1);
  std::memcpy(buffer, w->title.data(), count);
  buffer[count] = 0;
  return static_cast<LRESULT>(count);
}

LRESULT setText(HWND window, LPCSTR text) {
  WindowRef w = findWindow(window);
  if (!w) return FALSE;
  // A null text empties the title; the backend is told in either case.
  w->title = text ? text : "";
  notifyBackend(window);
  return TRUE;
}

LRESULT eraseBackground(HWND window, HDC dc) {
  WindowRef w = findWindow(window);
  WindowClass* cls = w ? findClass(w->className) : nullptr;
  // Returning 0 tells the sender that the background has not been erased.
  if (!cls || !cls->background || !dc) return 0;
  RECT client{};
  GetClientRect(window, &client);
  FillRect(dc, &client, cls->background);
  return 1;
}

// Nothing is drawn, but the pair still has to run: under Windows it is what validates the update
// region, and without it WM_PAINT would keep coming back.
LRESULT paint(HWND window) {
  PAINTSTRUCT ps;
  if (BeginPaint(window, &ps)) EndPaint(window, &ps);
  return 0;
}

LRESULT setCursor(HWND window) {
  WindowRef w = findWindow(window);
  WindowClass* cls = w ? findClass(w->className) : nullptr;
  if (cls && cls->cursor) SetCursor(cls->cursor);
  return FALSE;
}

}  // namespace
}  // namespace platform::win32

using namespace platform::win32;

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A handle that no longer names a window gets 0 for every message. The helpers still look the
  // window up themselves, as some send messages that can end it.
  if (!findWindow(window)) return 0;
  switch (message) {
    case WM_NCCREATE: {
      // The creation data carries the initial title, so a window procedure must pass WM_NCCREATE
      // on for it to be set here. Returning TRUE lets creation continue.
      auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      if (cs && cs->lpszName) setText(window, cs->lpszName);
      return TRUE;
    }
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_PAINT: return paint(window);
    case WM_ERASEBKGND: return eraseBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_SYSCOMMAND: return systemCommand(window, wParam);
    // Bit 29 of lParam is set while Alt is held. The request goes out as WM_SYSCOMMAND, which
    // leads to WM_CLOSE and then DestroyWindow, so the window procedure can step in at either
    // message.
    case WM_SYSKEYDOWN:
      // Alt+F4 is the system's own close key.
      if (wParam == VK_F4 && (lParam & (1 << 29))) sendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_WINDOWPOSCHANGED: return windowPosChanged(window, reinterpret_cast<const WINDOWPOS*>(lParam));
    case WM_GETTEXT: return getText(window, wParam, reinterpret_cast<LPSTR>(lParam));
    case WM_GETTEXTLENGTH: {
      WindowRef w = findWindow(window);
      return w ? static_cast<LRESULT>(w->title.size()) : 0;
    }
    case WM_SETTEXT: return setText(window, reinterpret_cast<LPCSTR>(lParam));
    case WM_NCACTIVATE: return TRUE;
    case WM_QUERYOPEN:
    case WM_QUERYENDSESSION: return TRUE;
    case WM_SETCURSOR: return setCursor(window);
    // Every point is reported as client area, whatever the coordinates.
    case WM_NCHITTEST: return kHitClient;
    case WM_MOUSEACTIVATE: return kMouseActivate;
    case WM_GETICON: {
      WindowRef w = findWindow(window);
      WindowClass* cls = w ? findClass(w->className) : nullptr;
      return cls ? reinterpret_cast<LRESULT>(cls->icon) : 0;
    }
    default: return 0;
  }
}

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  // This call goes straight to the procedure without passing through sendMessage, so it is counted
  // here.
  ++state().messagesSent;
  return proc(window, message, wParam, lParam);
}
