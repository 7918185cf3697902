// SDL's events as the user's input: keys by their place on the keyboard, the mouse
// in screen coordinates (menu bar included: the window manager decides whose it is),
// and what the user does to the window (move, size, minimise, restore, focus, close).
#include <algorithm>
#include <cmath>

#include "backend/sdl/keymap.h"
#include "backend/sdl/sdl_backend_impl.h"

namespace platform::sdl {
namespace {

constexpr uint32_t kIdleSleepMs = 10;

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
  if (!hostFullScreen_) applySizeLimits(sink);
  if (redrawWanted_ && shown_) redraw();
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
      if (hwnd_) sink.systemCommand(SC_CLOSE);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      // The window manager minimised it (a button, a key): the program follows
      // through SC_MINIMIZE.
      hostMinimized_ = true;
      if (hwnd_ && !programMinimized()) {
        followHostUntil_ = SDL_GetTicks() + kFollowMs;
        programWillBeMinimized_ = true;
        sink.systemCommand(SC_MINIMIZE);
      }
      break;
    case SDL_WINDOWEVENT_RESTORED:
      // Also the end of a maximise, which is no state of ours.
      if (!hostMinimized_) break;
      hostMinimized_ = false;
      settleUntil_ = SDL_GetTicks() + kSettleMs;
      if (hwnd_ && programMinimized()) {
        followHostUntil_ = SDL_GetTicks() + kFollowMs;
        programWillBeMinimized_ = false;
        sink.systemCommand(SC_RESTORE);
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focusLossPending_ = false;
      sink.activation(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // While the host window settles from a change of ours, a loss that the
      // focus's return cancels was the window manager's shuffle, not the user.
      if (SDL_TICKS_PASSED(SDL_GetTicks(), settleUntil_)) sink.activation(false);
      else focusLossPending_ = true;
      break;
    case SDL_WINDOWEVENT_MOVED:
      if (!fullScreen()) holdPosition_ = false;
      userMoved(event.data1, event.data2, sink);
      break;
    case SDL_WINDOWEVENT_EXPOSED: redraw(); break;
    default: break;
  }
}

void SdlBackend::userMoved(int x, int y, InputSink& sink) {
  if (!hwnd_ || fullScreen() || view_.minimized || !shown_) return;
  // SDL places the window by its content, the menu bar's top-left (in the desktop's
  // units, as applyGeometry sets it).
  const int barUnits = static_cast<int>(std::lround(static_cast<float>(barPixels()) / hidpi_));
  const int hostY = y + barUnits - barPixels();
  if (x == view_.hostRect.left && hostY == view_.hostRect.top) return;
  sink.userMove(x, hostY);
}

void SdlBackend::handleKey(const SDL_KeyboardEvent& event, InputSink& sink) {
  const UINT vk = virtualKeyFromScancode(event.keysym.scancode);
  if (vk == 0) return;
  sink.keyEvent(vk, event.type == SDL_KEYDOWN);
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
  *point = POINT{view_.hostRect.left + px, view_.hostRect.top + py};
  return true;
}

void SdlBackend::handleMouseMotion(int x, int y, InputSink& sink) {
  POINT point{};
  if (toScreen(x, y, &point)) sink.mouseMove(point.x, point.y);
}

void SdlBackend::handleMouseButton(const SDL_MouseButtonEvent& event, InputSink& sink) {
  const bool down = event.type == SDL_MOUSEBUTTONDOWN;
  POINT point{};
  if (!toScreen(event.x, event.y, &point)) return;
  sink.mouseMove(point.x, point.y);
  UINT button = event.button == SDL_BUTTON_RIGHT ? VK_RBUTTON : event.button == SDL_BUTTON_MIDDLE ? VK_MBUTTON : VK_LBUTTON;
  sink.mouseButton(button, down);
}

}  // namespace platform::sdl
