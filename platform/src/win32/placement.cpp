// Moving, sizing, showing, minimising and activating windows, with the messages the
// system sends for each (synchronously, into the window procedure).
#include <algorithm>

#include "win32/wm.h"

namespace platform::win32 {
namespace {

// Turns requests to move, show, minimise or activate a window into a final rectangle, which
// commitPlacement stores together with the visibility before it sends WM_WINDOWPOSCHANGED.
// Activation runs beside that through activateWindow and deactivateApplication, which keep
// activeWindow, applicationActive and focusWindow in the shared state(). Areas to repaint gather
// in one bounding rectangle per window until BeginPaint or ValidateRect clears the mark. A window
// procedure may destroy windows or change their state while it handles a message, so code that
// still needs the window looks its handle up again afterwards.
constexpr LONG kIconicX = -32000;
constexpr LONG kIconicWidth = 160;
constexpr LONG kIconicHeight = 28;

LONG width(const RECT& r) { return r.right - r.left; }
LONG height(const RECT& r) { return r.bottom - r.top; }

bool sameSize(const RECT& a, const RECT& b) { return width(a) == width(b) && height(a) == height(b); }
bool sameOrigin(const RECT& a, const RECT& b) { return a.left == b.left && a.top == b.top; }

// The handles are copied first because a window procedure may create or destroy windows, which
// would change the map while it is being walked.
void broadcastActivateApp(bool active) {
  std::vector<HWND> targets;
  for (auto& [value, w] : state().windows)
    if (isTopLevel(*w)) targets.push_back(w->handle);
  for (HWND target : targets) sendMessage(target, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

// focusWindow changes before either message goes out, so a handler that calls GetFocus during
// WM_KILLFOCUS already sees the new window. Null takes the focus away without giving it to another
// window.
void setFocusTo(HWND window) {
  State& s = state();
  HWND old = s.focusWindow;
  if (old == window) return;
  s.focusWindow = window;
  if (old && findWindow(old)) sendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  if (window && findWindow(window)) sendMessage(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

// Another visible, not minimised top-level window to hand the activation to.
HWND nextActivationCandidate(HWND leaving) {
  // The first match in the container's own order wins; no stacking order is consulted.
  for (auto& [value, w] : state().windows)
    if (w->handle != leaving && isTopLevel(*w) && w->visible && !w->minimized && !w->destroying) return w->handle;
  return nullptr;
}

// Does nothing unless `leaving` is the active window, so hiding or minimising a background window
// does not disturb the activation. With no candidate left, the application as a whole goes
// inactive.
void handOffActivation(HWND leaving) {
  if (state().activeWindow != leaving) return;
  if (HWND next = nextActivationCandidate(leaving))
    activateWindow(next);
  else
    deactivateApplication();
}

// Paints the desktop (black) over the part of the screen memory inside `area`.
void paintDesktop(RECT area) {
  desktop::settleScreen();
  desktop::ScreenMemory& screen = desktop::screen();
  // Windows may hang off the screen, as a maximised one does by its frame. Without this clamp a
  // left edge of -4 would put the row pointer before the intended pixels, and a large bottom would
  // run past the buffer.
  area.left = std::max<LONG>(area.left, 0);
  area.top = std::max<LONG>(area.top, 0);
  area.right = std::min<LONG>(area.right, static_cast<LONG>(screen.width));
  area.bottom = std::min<LONG>(area.bottom, static_cast<LONG>(screen.height));
  // Empty areas are normal input here: uncoverDesktop passes strips without checking whether they
  // have any extent.
  if (area.right <= area.left || area.bottom <= area.top || screen.bytes.empty()) return;
  const size_t bytesPerPixel = screen.bitsPerPixel / 8;
  const size_t length = static_cast<size_t>(area.right - area.left) * bytesPerPixel;
  for (LONG y = area.top; y < area.bottom; ++y) {
    uint8_t* row =
        screen.bytes.data() + static_cast<size_t>(y) * screen.pitch + static_cast<size_t>(area.left) * bytesPerPixel;
    std::fill(row, row + length, uint8_t{0});
  }
}

// What a window's client area leaves behind when it shrinks or moves is desktop
// again: an older, larger frame must not show when the window grows back over it
// before the program has drawn there.
void uncoverDesktop(const RECT& before, const RECT& after) {
  if (width(before) <= 0 || height(before) <= 0) return;
  // `kept` is the overlap of both rectangles. A hidden window passes an all-zero `after`, which
  // cannot overlap, so its whole old area is painted.
  RECT kept{std::max(before.left, after.left), std::max(before.top, after.top), std::min(before.right, after.right),
            std::min(before.bottom, after.bottom)};
  if (kept.right <= kept.left || kept.bottom <= kept.top) {
    paintDesktop(before);
    return;
  }
  // Four strips around `kept` cover the rest without painting a pixel twice. Moving (0,0,100,100)
  // to (50,50,150,150) keeps (50,50,100,100): the top strip is (0,0,100,50), the left one
  // (0,50,50,100), and the bottom and right strips are empty.
  paintDesktop(RECT{before.left, before.top, before.right, kept.top});
  paintDesktop(RECT{before.left, kept.bottom, before.right, before.bottom});
  paintDesktop(RECT{before.left, kept.top, kept.left, kept.bottom});
  paintDesktop(RECT{kept.right, kept.top, before.right, kept.bottom});
}

// Applies a final placement and sends WM_WINDOWPOSCHANGED; `stateChanged` marks a
// minimise, maximise or restore, whose WM_SIZE always comes.
BOOL commitPlacement(HWND handle, WINDOWPOS pos, const RECT& newRect, bool stateChanged) {
  WindowRef w = findWindow(handle);
  if (!w) return FALSE;
  // The old client area and visibility must be read before the rectangle and flags below are
  // overwritten; the later comparisons rest on them.
  RECT oldClient = clientRectOnScreen(*w);
  bool wasVisible = w->visible;
  bool sized = !sameSize(w->rect, newRect);
  w->rect = newRect;
  if (sized || stateChanged || (pos.flags & SWP_FRAMECHANGED)) relayoutWindow(handle);
  // If both flags are set, hiding wins because it is tested last. WS_VISIBLE is then brought in
  // line with `visible`, so the two agree.
  if (pos.flags & SWP_SHOWWINDOW) w->visible = true;
  if (pos.flags & SWP_HIDEWINDOW) w->visible = false;
  if (w->visible)
    w->style |= WS_VISIBLE;
  else
    w->style &= ~WS_VISIBLE;
  RECT newClient = clientRectOnScreen(*w);
  const bool clientMoved = !sameSize(oldClient, newClient) || !sameOrigin(oldClient, newClient);
  // `minimized` is already the new state here, since minimize() sets it before calling; going to
  // the icon therefore paints no desktop.
  if (wasVisible && isTopLevel(*w) && !w->minimized && clientMoved)
    uncoverDesktop(oldClient, w->visible ? newClient : RECT{});
  // Both flags come from comparing client areas, and placeWindow strips them from its caller's
  // flags beforehand. A state change leaves the size flag clear even when the client size happens
  // to be equal.
  if (sameSize(oldClient, newClient) && !stateChanged) pos.flags |= kSwpNoClientSize;
  if (sameOrigin(oldClient, newClient)) pos.flags |= kSwpNoClientMove;
  // A pure move does not invalidate; showing, a new client size or a frame change does.
  if (w->visible && (!wasVisible || !sameSize(oldClient, newClient) || (pos.flags & SWP_FRAMECHANGED)))
    invalidateWindow(handle, nullptr, true);
  // The callers that change state pass zeros for position and size, and a minimised window keeps
  // its icon rectangle whatever was asked, so the message is given the rectangle really stored.
  pos.x = newRect.left;
  pos.y = newRect.top;
  pos.cx = width(newRect);
  pos.cy = height(newRect);
  notifyBackend(handle);
  state().screenDirty = true;
  // Sent last, so a handler that queries the window finds the new placement. It may also destroy
  // the window; the result is still TRUE, and callers must look the handle up again.
  sendMessage(handle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return TRUE;
}

// For a minimised window the kept values come from normalRect, so SWP_NOMOVE preserves the
// position it restores to and not the icon's off-screen one. Negative sizes become 0.
WINDOWPOS requestedPosition(const Window& w, HWND handle, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  const RECT& current = w.minimized ? w.normalRect : w.rect;
  WINDOWPOS pos{handle, insertAfter, x, y, std::max(cx, 0), std::max(cy, 0), flags};
  if (flags & SWP_NOMOVE) {
    pos.x = current.left;
    pos.y = current.top;
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = width(current);
    pos.cy = height(current);
  }
  return pos;
}

// Only announces the showing; `visible` is set later, by commitPlacement with SWP_SHOWWINDOW.
void showIfHidden(HWND handle) {
  WindowRef w = findWindow(handle);
  if (w && !w->visible) sendMessage(handle, WM_SHOWWINDOW, TRUE, 0);
}

void minimize(HWND handle, bool activate) {
  WindowRef w = findWindow(handle);
  if (!w) return;
  // A window that is already minimised is at most made visible; its saved rectangle and the
  // activation stay untouched.
  if (w->minimized) {
    if (!w->visible) {
      showIfHidden(handle);
      if (WindowRef shown = findWindow(handle))
        commitPlacement(handle, WINDOWPOS{handle, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOZORDER}, shown->rect,
                        false);
    }
    return;
  }
  showIfHidden(handle);
  w = findWindow(handle);
  if (!w) return;
  // A maximised window saved its normal rectangle earlier. Saving again here would replace it with
  // the full-screen one, and a later restore would have nothing smaller to return to.
  if (!w->maximized) w->normalRect = w->rect;
  w->minimized = true;
  w->maximized = false;
  w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
  // kIconicX serves both axes, giving (-32000,-32000) to (-31840,-31972), far off the screen.
  RECT iconic{kIconicX, kIconicX, kIconicX + kIconicWidth, kIconicX + kIconicHeight};
  commitPlacement(handle, WINDOWPOS{handle, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOZORDER | SWP_FRAMECHANGED},
                  iconic, true);
  if (activate)
    activateWindow(handle);
  else
    handOffActivation(handle);
}

void restore(HWND handle, bool activate) {
  WindowRef w = findWindow(handle);
  if (!w) return;
  showIfHidden(handle);
  // Activation comes before the state changes, so a visible minimised window still gets
  // WM_ACTIVATE with the minimised mark in its high word.
  if (activate) activateWindow(handle);
  w = findWindow(handle);
  if (!w) return;
  // Read after the messages, because a handler may have changed the state meanwhile. A window that
  // is neither minimised nor maximised keeps its current rectangle.
  bool changed = w->minimized || w->maximized;
  RECT target = changed ? w->normalRect : w->rect;
  w->minimized = false;
  w->maximized = false;
  w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
  commitPlacement(handle, WINDOWPOS{handle, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOZORDER | SWP_FRAMECHANGED},
                  target, changed);
}

void maximize(HWND handle) {
  WindowRef w = findWindow(handle);
  if (!w) return;
  showIfHidden(handle);
  w = findWindow(handle);
  if (!w) return;
  if (!w->minimized && !w->maximized) w->normalRect = w->rect;
  w->minimized = false;
  w->maximized = true;
  w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
  const desktop::ScreenMemory& screen = state().screen;
  // Must follow the style change above, as the insets are computed from the new style.
  RECT insets = nonClientInsets(w->style, w->exStyle, w->menuBarShown);
  // The sizing frame hangs off the screen; caption and menu bar stay visible.
  LONG edge = insets.left;
  // The left inset is used on all four sides: an edge of 4 on a 1024 by 768 screen gives
  // (-4,-4,1028,772).
  RECT full{-edge, -edge, static_cast<LONG>(screen.width) + edge, static_cast<LONG>(screen.height) + edge};
  commitPlacement(handle, WINDOWPOS{handle, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOZORDER | SWP_FRAMECHANGED},
                  full, true);
  activateWindow(handle);
}

void show(HWND handle, bool activate) {
  WindowRef w = findWindow(handle);
  if (!w) return;
  if (!w->visible) {
    showIfHidden(handle);
    if (findWindow(handle))
      commitPlacement(handle, WINDOWPOS{handle, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOZORDER},
                      findWindow(handle)->rect, false);
  }
  if (activate) activateWindow(handle);
}

}  // namespace

BOOL placeWindow(HWND handle, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  WindowRef w = findWindow(handle);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  flags &= ~(kSwpNoClientSize | kSwpNoClientMove);
  WINDOWPOS pos = requestedPosition(*w, handle, insertAfter, x, y, cx, cy, flags);
  // The handler may rewrite `pos`, so from here on the values and flags in `pos` count, not the
  // arguments. Its sizes are clamped again below for the same reason.
  if (!(flags & SWP_NOSENDCHANGING)) {
    sendMessage(handle, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    w = findWindow(handle);
    if (!w) return FALSE;
  }
  RECT requested{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
  bool wasVisible = w->visible;
  // A minimised window keeps its icon; the placement is what it restores to.
  RECT newRect = requested;
  if (w->minimized) {
    w->normalRect = requested;
    newRect = w->rect;
  }
  if (!commitPlacement(handle, pos, newRect, false)) return FALSE;
  w = findWindow(handle);
  if (!w) return TRUE;
  // SWP_NOACTIVATE does not prevent this: hiding the active window passes the activation on either
  // way.
  if ((pos.flags & SWP_HIDEWINDOW) && wasVisible) handOffActivation(handle);
  if (!(pos.flags & SWP_NOACTIVATE) && w->visible && isTopLevel(*w)) activateWindow(handle);
  return TRUE;
}

void activateWindow(HWND window) {
  State& s = state();
  if (s.userDeactivated) return;  // another program has the foreground
  WindowRef w = findWindow(window);
  if (!w || !isTopLevel(*w) || !w->visible || w->destroying) return;
  if (s.activeWindow == window && s.applicationActive) return;
  // The stored handle may name a window that no longer exists; it then counts as no previous
  // window.
  HWND old = findWindow(s.activeWindow) ? s.activeWindow : nullptr;
  if (old && old != window) {
    sendMessage(old, WM_NCACTIVATE, FALSE, 0);
    sendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
  }
  // The flag is set before the broadcast, so a handler that activates a window from WM_ACTIVATEAPP
  // does not start a second broadcast.
  if (!s.applicationActive) {
    s.applicationActive = true;
    broadcastActivateApp(true);
    desktop::notifyActivation(true);
  }
  // Changed only after the old window has been told, so GetActiveWindow still returns that window
  // while it handles WA_INACTIVE.
  s.activeWindow = window;
  w = findWindow(window);
  if (!w) return;
  sendMessage(window, WM_NCACTIVATE, TRUE, 0);
  w = findWindow(window);
  if (!w) return;
  sendMessage(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, w->minimized ? 1 : 0), reinterpret_cast<LPARAM>(old));
  if (findWindow(window)) setFocusTo(window);
}

// The old window hears of the loss while it is still the active one. The state is cleared before
// the broadcast, so GetForegroundWindow returns null during WM_ACTIVATEAPP.
void deactivateApplication() {
  State& s = state();
  if (!s.applicationActive) return;
  HWND old = findWindow(s.activeWindow) ? s.activeWindow : nullptr;
  if (old) {
    sendMessage(old, WM_NCACTIVATE, FALSE, 0);
    sendMessage(old, WM_ACTIVATE, WA_INACTIVE, 0);
  }
  s.applicationActive = false;
  s.activeWindow = nullptr;
  broadcastActivateApp(false);
  setFocusTo(nullptr);
  desktop::notifyActivation(false);
}

// Works in client coordinates and only records the area; no message is sent. A null `rect` means
// the whole client area, and a rectangle entirely outside it changes nothing.
void invalidateWindow(HWND window, const RECT* rect, bool erase) {
  WindowRef w = findWindow(window);
  if (!w) return;
  RECT client = clientRectOnScreen(*w);
  RECT whole{0, 0, client.right - client.left, client.bottom - client.top};
  RECT area = rect ? *rect : whole;
  area.left = std::max(area.left, whole.left);
  area.top = std::max(area.top, whole.top);
  area.right = std::min(area.right, whole.right);
  area.bottom = std::min(area.bottom, whole.bottom);
  if (area.right <= area.left || area.bottom <= area.top) return;
  // Pending areas merge into their bounding box: (0,0,10,10) and (50,50,60,60) become (0,0,60,60).
  // A requested erase likewise stays pending when a later call does not ask for one.
  if (w->needsPaint) {
    w->updateRect.left = std::min(w->updateRect.left, area.left);
    w->updateRect.top = std::min(w->updateRect.top, area.top);
    w->updateRect.right = std::max(w->updateRect.right, area.right);
    w->updateRect.bottom = std::max(w->updateRect.bottom, area.bottom);
  } else {
    w->updateRect = area;
  }
  w->needsPaint = true;
  w->needsErase = w->needsErase || erase;
}

}  // namespace platform::win32

using namespace platform::win32;

BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  return placeWindow(window, insertAfter, x, y, cx, cy, flags);
}

BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  return placeWindow(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// For a known command the result is the visibility before the call, not success.
BOOL WINAPI ShowWindow(HWND window, int command) {
  WindowRef w = findWindow(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  BOOL wasVisible = w->visible ? TRUE : FALSE;
  switch (command) {
    case SW_HIDE:
      if (!wasVisible) return FALSE;
      sendMessage(window, WM_SHOWWINDOW, FALSE, 0);
      placeWindow(window, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: minimize(window, false); break;
    case SW_SHOWMINIMIZED: minimize(window, true); break;
    case SW_SHOWMAXIMIZED: maximize(window); break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      // show() would keep the iconic or full-screen rectangle, so these two states need restore()
      // to get back to normalRect.
      if (w->minimized || w->maximized)
        restore(window, true);
      else
        show(window, true);
      break;
    case SW_SHOWNOACTIVATE:
      if (w->minimized || w->maximized)
        restore(window, false);
      else
        show(window, false);
      break;
    case SW_SHOW: show(window, true); break;
    case SW_SHOWNA: show(window, false); break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
  return wasVisible;
}

BOOL WINAPI UpdateWindow(HWND window) {
  WindowRef w = findWindow(window);
  if (!w) return FALSE;
  // needsPaint is not cleared here; that is left to BeginPaint or ValidateRect in the handler.
  if (w->needsPaint && w->visible && !w->minimized) sendMessage(window, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  // A null window marks every window in full and ignores `rect`.
  if (!window) {
    std::vector<HWND> all;
    for (auto& [value, w] : state().windows) all.push_back(w->handle);
    for (HWND each : all) invalidateWindow(each, nullptr, erase != 0);
    return TRUE;
  }
  if (!findWindow(window)) return FALSE;
  invalidateWindow(window, rect, erase != 0);
  return TRUE;
}

BOOL WINAPI ValidateRect(HWND window, const RECT*) {
  WindowRef w = findWindow(window);
  if (!w) return FALSE;
  w->needsPaint = false;
  w->needsErase = false;
  return TRUE;
}

BOOL WINAPI RedrawWindow(HWND window, const RECT* rect, HRGN, UINT flags) {
  if (!findWindow(window)) return FALSE;
  // Validation follows invalidation, so a call with both flags ends with nothing pending.
  if (flags & RDW_INVALIDATE) invalidateWindow(window, rect, (flags & RDW_ERASE) != 0);
  if (flags & RDW_VALIDATE) ValidateRect(window, rect);
  if (flags & RDW_FRAME) notifyBackend(window);
  WindowRef w = findWindow(window);
  if (w && (flags & RDW_ERASENOW) && w->needsErase && w->visible) {
    // Cleared before the message, so a following BeginPaint does not erase a second time.
    w->needsErase = false;
    HDC dc = GetDC(window);
    sendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(window, dc);
  }
  w = findWindow(window);
  if (w && (flags & RDW_UPDATENOW) && w->needsPaint && w->visible && !w->minimized)
    sendMessage(window, WM_PAINT, 0, 0);
  return TRUE;
}

HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  WindowRef w = findWindow(window);
  if (!w || !paint) return nullptr;
  *paint = PAINTSTRUCT{};
  paint->rcPaint = w->needsPaint ? w->updateRect : RECT{0, 0, 0, 0};
  bool erase = w->needsErase;
  // The marks are cleared after the area is copied but before WM_ERASEBKGND, so whatever that
  // handler invalidates stays pending for the next paint.
  w->needsPaint = false;
  w->needsErase = false;
  HDC dc = GetDC(window);
  paint->hdc = dc;
  paint->fErase = TRUE;
  if (erase && dc) paint->fErase = sendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  ReleaseDC(window, paint->hdc);
  return TRUE;
}

HWND WINAPI GetActiveWindow(void) { return state().activeWindow; }
HWND WINAPI GetForegroundWindow(void) {
  State& s = state();
  return s.applicationActive ? s.activeWindow : nullptr;
}

BOOL WINAPI SetForegroundWindow(HWND window) {
  if (!findWindow(window)) return FALSE;
  activateWindow(window);
  // activateWindow may decline, for instance for a hidden window, so the outcome is checked
  // instead of assumed.
  return state().activeWindow == window;
}

HWND WINAPI SetActiveWindow(HWND window) {
  HWND previous = state().activeWindow;
  if (!findWindow(window)) return nullptr;
  activateWindow(window);
  return previous;
}

HWND WINAPI GetFocus(void) { return state().focusWindow; }

HWND WINAPI SetFocus(HWND window) {
  HWND previous = state().focusWindow;
  if (window && !findWindow(window)) return nullptr;
  setFocusTo(window);
  return previous;
}
