// The mouse cursor: its display count, shape and confinement.
#include <algorithm>

#include "win32/wm.h"

namespace platform::win32 {
namespace {

// A cursor handle is this base plus the distance from the first system number: 32512 gives 0x3000
// and 32650 gives 0x308A.
constexpr uintptr_t kStockCursorBase = 0x3000;
constexpr uintptr_t kFirstSystemCursor = 32512;
constexpr uintptr_t kLastSystemCursor = 32650;

}  // namespace

void updateCursor() {
  State& s = state();
  // The menus need the pointer, free, whatever the program asked for.
  const bool menus = menusActive();
  // The cursor shows while the count is zero or more. A null rectangle tells the backend that the
  // pointer is not confined; the program's own clip stays in the state, so it applies again on an
  // update after the menus close.
  backend().cursorChanged(s.cursorCount >= 0 || menus, s.cursorClipped && !menus ? &s.cursorClip : nullptr);
}
}  // namespace platform::win32

using namespace platform::win32;

int WINAPI ShowCursor(BOOL show) {
  State& s = state();
  // Calls add up, so two hides need two shows to undo them.
  s.cursorCount += show ? 1 : -1;
  updateCursor();
  return s.cursorCount;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  HCURSOR previous = state().cursor;
  state().cursor = cursor;
  return previous;
}

HCURSOR WINAPI GetCursor(void) { return state().cursor; }

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
  // Only the system's cursors exist; the program carries none of its own.
  uintptr_t id = reinterpret_cast<uintptr_t>(name);
  if (instance || !IS_INTRESOURCE(name) || id < kFirstSystemCursor || id > kLastSystemCursor) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return toHandle<HCURSOR>(kStockCursorBase + (id - kFirstSystemCursor));
}

BOOL WINAPI ClipCursor(const RECT* rect) {
  State& s = state();
  if (!rect) {
    s.cursorClipped = false;
    s.cursorClip = RECT{};
  } else {
    RECT screen{0, 0, static_cast<LONG>(s.screen.width), static_cast<LONG>(s.screen.height)};
    RECT clip{std::max(rect->left, screen.left), std::max(rect->top, screen.top), std::min(rect->right, screen.right),
              std::min(rect->bottom, screen.bottom)};
    // A rectangle wholly off the screen comes out of the intersection inverted. On a 640-wide
    // screen, 700 to 800 becomes left 700 and right 640; raising right to 700 makes it empty
    // instead.
    if (clip.right < clip.left) clip.right = clip.left;
    if (clip.bottom < clip.top) clip.bottom = clip.top;
    s.cursorClipped = true;
    s.cursorClip = clip;
    // Right and bottom are exclusive, so a clip from 100 to 200 holds x to 199. For an empty clip
    // right - 1 lies below left, and the max keeps the bounds in the order std::clamp requires.
    s.cursorPos.x = std::clamp(s.cursorPos.x, clip.left, std::max(clip.left, clip.right - 1));
    s.cursorPos.y = std::clamp(s.cursorPos.y, clip.top, std::max(clip.top, clip.bottom - 1));
  }
  updateCursor();
  return TRUE;
}

// With no clip set, the whole screen is reported as the confining rectangle.
BOOL WINAPI GetClipCursor(LPRECT rect) {
  if (!rect) return FALSE;
  State& s = state();
  *rect = s.cursorClipped ? s.cursorClip
                          : RECT{0, 0, static_cast<LONG>(s.screen.width), static_cast<LONG>(s.screen.height)};
  return TRUE;
}

BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  *point = state().cursorPos;
  return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
  State& s = state();
  s.cursorPos = POINT{x, y};
  if (s.cursorClipped) {
    // The same limits as in ClipCursor, so a move by the program cannot leave the clip either.
    s.cursorPos.x = std::clamp(s.cursorPos.x, s.cursorClip.left, std::max(s.cursorClip.left, s.cursorClip.right - 1));
    s.cursorPos.y = std::clamp(s.cursorPos.y, s.cursorClip.top, std::max(s.cursorClip.top, s.cursorClip.bottom - 1));
  }
  return TRUE;
}
