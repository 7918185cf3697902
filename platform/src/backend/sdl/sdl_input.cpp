// SDL's events as the user's input: keys by their place on the keyboard, the mouse
// (for the menus first, then for the program), and what the user does to the window
// (move, size, minimise, restore, focus, close).
#include <algorithm>

#include "backend/sdl/keymap.h"
#include "backend/sdl/menu_layout.h"
#include "backend/sdl/sdl_backend_impl.h"

namespace platform::sdl {
namespace {

constexpr uint32_t kIdleSleepMs = 10;

bool isAlt(UINT vk) { return vk == VK_LMENU || vk == VK_RMENU; }
bool isLetterOrDigit(UINT vk) { return (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'); }

}  // namespace

void SdlBackend::pumpEvents(InputSink& sink) {
  // What the program did since the last batch (a rebuild, a minimise) reaches the
  // host window first.
  syncHostWindow();
  SDL_Event event;
  bool resized = false;
  // The real window is already where the user put it: what the program does in
  // answer to one event must not push it back before the batch is read.
  deferGeometry_ = true;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      // A size we asked for is the program's own doing; a drag sends many sizes, and
      // the window is rebuilt once per batch, for the last.
      auto own = std::find_if(requestedSizes_.begin(), requestedSizes_.end(), [&](const SDL_Point& p) {
        return p.x == event.window.data1 && p.y == event.window.data2;
      });
      if (own != requestedSizes_.end()) {
        requestedSizes_.erase(requestedSizes_.begin(), own + 1);
        continue;
      }
      resized = true;
      continue;
    }
    handleEvent(event, sink);
  }
  deferGeometry_ = false;
  if (resized && hwnd_ && !fullScreen() && !view_.minimized) {
    int drawW = 0, drawH = 0;
    SDL_GetRendererOutputSize(renderer_, &drawW, &drawH);
    const int clientW = drawW;
    const int clientH = drawH - barPixels();
    const int viewW = view_.clientRect.right - view_.clientRect.left;
    const int viewH = view_.clientRect.bottom - view_.clientRect.top;
    if (clientW != viewW || clientH != viewH) {
      sink.userResize(clientW, std::max(clientH, 0));
      applyGeometry();  // the program's limits may have changed the size: the window follows
    }
    menuDirty_ = true;
    redraw();
  } else if (geometryDeferred_) {
    applyGeometry();
  }
  geometryDeferred_ = false;
  if (focusLossPending_ && SDL_TICKS_PASSED(SDL_GetTicks(), settleUntil_)) {
    focusLossPending_ = false;
    sink.activation(false);
  }
  syncHostWindow();
  if (!hostFullScreen_) applySizeLimits();
  if (menuDirty_ && shown_) redraw();
  // While nothing is shown the program's loop only polls: let the machine breathe.
  if (!shown_ || view_.minimized) SDL_Delay(kIdleSleepMs);
}

void SdlBackend::handleEvent(const SDL_Event& event, InputSink& sink) {
  switch (event.type) {
    case SDL_WINDOWEVENT: handleWindowEvent(event.window, sink); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: handleKey(event.key, sink); break;
    case SDL_MOUSEMOTION: handleMouseMotion(event.motion.x, event.motion.y, sink); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: handleMouseButton(event.button, sink); break;
    case SDL_QUIT:  // a termination signal: close as the user would
      if (hwnd_) sink.systemCommand(SC_CLOSE);
      break;
    default: break;
  }
}

void SdlBackend::handleWindowEvent(const SDL_WindowEvent& event, InputSink& sink) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      tracker_.cancel();
      if (hwnd_) sink.systemCommand(SC_CLOSE);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      tracker_.cancel();
      // The window manager minimised it (a button, a key): the program follows
      // through SC_MINIMIZE.
      hostMinimized_ = true;
      if (hwnd_ && !view_.minimized) {
        followHostUntil_ = SDL_GetTicks() + kFollowMs;
        sink.systemCommand(SC_MINIMIZE);
      }
      break;
    case SDL_WINDOWEVENT_RESTORED:
      // Also the end of a maximise, which is no state of ours.
      if (!hostMinimized_) break;
      hostMinimized_ = false;
      settleUntil_ = SDL_GetTicks() + kSettleMs;
      if (hwnd_ && view_.minimized) {
        followHostUntil_ = SDL_GetTicks() + kFollowMs;
        sink.systemCommand(SC_RESTORE);
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focusLossPending_ = false;
      sink.activation(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      tracker_.cancel();
      altAlone_ = false;
      // While the host window settles from a change of ours, a loss that the
      // focus's return cancels was the window manager's shuffle, not the user.
      if (SDL_TICKS_PASSED(SDL_GetTicks(), settleUntil_)) sink.activation(false);
      else focusLossPending_ = true;
      break;
    case SDL_WINDOWEVENT_MOVED:
      if (!fullScreen()) holdPosition_ = false;
      userMoved(event.data1, event.data2);
      break;
    case SDL_WINDOWEVENT_EXPOSED: redraw(); break;
    default: break;
  }
}

void SdlBackend::userMoved(int x, int y) {
  if (!hwnd_ || fullScreen() || view_.minimized || !shown_) return;
  const int barUnits = static_cast<int>(static_cast<float>(barPixels()) / hidpi_);
  const int dx = x - view_.clientRect.left;
  const int dy = y + barUnits - view_.clientRect.top;
  if (dx == 0 && dy == 0) return;
  // What dragging the caption does on Windows, with the window procedure's say.
  RECT rect{view_.windowRect.left + dx, view_.windowRect.top + dy, view_.windowRect.right + dx,
            view_.windowRect.bottom + dy};
  SendMessageA(hwnd_, WM_ENTERSIZEMOVE, 0, 0);
  if (IsWindow(hwnd_)) SendMessageA(hwnd_, WM_MOVING, 0, reinterpret_cast<LPARAM>(&rect));
  if (IsWindow(hwnd_))
    SetWindowPos(hwnd_, nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (IsWindow(hwnd_)) SendMessageA(hwnd_, WM_EXITSIZEMOVE, 0, 0);
}

void SdlBackend::handleKey(const SDL_KeyboardEvent& event, InputSink& sink) {
  const UINT vk = virtualKeyFromScancode(event.keysym.scancode);
  if (vk == 0) return;
  const bool down = event.type == SDL_KEYDOWN;
  if (!down) {
    // Releases always reach the program, so no key stays down in its eyes.
    sink.keyEvent(vk, false);
    if (isAlt(vk) && altAlone_) {
      tracker_.altTapped();
      menuDirty_ = true;
      applyCursor();
    }
    altAlone_ = false;
    return;
  }
  if (tracker_.active()) {
    altAlone_ = isAlt(vk) && !event.repeat;
    if (!isAlt(vk) && tracker_.keyDown(vk)) menuDirty_ = true;
    return;
  }
  if (isAlt(vk)) {
    if (!event.repeat) altAlone_ = true;
  } else {
    altAlone_ = false;
  }
  sink.keyEvent(vk, true);
  const bool altHeld = (SDL_GetModState() & KMOD_ALT) != 0;
  const bool ctrlHeld = (SDL_GetModState() & KMOD_CTRL) != 0;
  if (altHeld && !ctrlHeld && isLetterOrDigit(vk) && !event.repeat && tracker_.altMnemonic(vk)) {
    menuDirty_ = true;
    applyCursor();
  } else if (vk == VK_F10 && !altHeld && !ctrlHeld && !event.repeat) {
    tracker_.altTapped();
    menuDirty_ = true;
    applyCursor();
  }
}

bool SdlBackend::toMenu(int x, int y, int* mx, int* my) const {
  const float px = static_cast<float>(x) * hidpi_;
  const float py = static_cast<float>(y) * hidpi_;
  *mx = static_cast<int>(px) / menuScale_;
  *my = static_cast<int>(py) / menuScale_;
  return view_.menu != nullptr;
}

bool SdlBackend::toScreen(int x, int y, POINT* point) const {
  const int px = static_cast<int>(static_cast<float>(x) * hidpi_);
  const int py = static_cast<int>(static_cast<float>(y) * hidpi_);
  if (fullScreen()) {
    int sx = 0, sy = 0;
    screenToPicture(fullScreenFit(), modeWidth_, modeHeight_, px, py, &sx, &sy);
    *point = POINT{sx, sy};
    return true;
  }
  const int bar = barPixels();
  if (py < bar) return false;  // on the menu bar: not the program's
  *point = POINT{view_.clientRect.left + px, view_.clientRect.top + py - bar};
  return true;
}

void SdlBackend::handleMouseMotion(int x, int y, InputSink& sink) {
  int mx = 0, my = 0;
  if (tracker_.active() && toMenu(x, y, &mx, &my)) {
    if (tracker_.mouseMove(mx, my)) menuDirty_ = true;
    return;
  }
  POINT point{};
  if (toScreen(x, y, &point)) sink.mouseMove(point.x, point.y);
}

void SdlBackend::handleMouseButton(const SDL_MouseButtonEvent& event, InputSink& sink) {
  const bool down = event.type == SDL_MOUSEBUTTONDOWN;
  int mx = 0, my = 0;
  if (event.button == SDL_BUTTON_LEFT && toMenu(event.x, event.y, &mx, &my)) {
    const bool wasActive = tracker_.active();
    const bool taken = down ? tracker_.mouseDown(mx, my) : tracker_.mouseUp(mx, my);
    if (taken || wasActive) {
      menuDirty_ = true;
      applyCursor();
      return;
    }
  }
  if (tracker_.active()) return;
  POINT point{};
  if (!toScreen(event.x, event.y, &point)) return;
  sink.mouseMove(point.x, point.y);
  UINT button = event.button == SDL_BUTTON_RIGHT ? VK_RBUTTON : event.button == SDL_BUTTON_MIDDLE ? VK_MBUTTON : VK_LBUTTON;
  sink.mouseButton(button, down);
}

}  // namespace platform::sdl
