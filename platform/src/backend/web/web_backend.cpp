#include "backend/web/web_backend.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <deque>
#include <vector>

#include "backend/key_script.h"
#include "backend/web/web_host.h"
#include "backend/web/web_keys.h"
#include "backend/web/web_picture.h"

namespace platform::web {
namespace {

constexpr const char* kCanvas = "#canvas";
// With no frame drawn for this long the program is idle (minimised, paused): it
// waits for the browser's next frame instead of spinning.
constexpr double kIdleMilliseconds = 20.0;

struct UserEvent {
  enum Kind { Key, Move, Button, Activate, Show, FullScreenLost } kind;
  int a = 0;
  int b = 0;
};

class WebBackend final : public Backend {
 public:
  WebBackend() {
    listen();
    lastYield_ = emscripten_get_now();
  }
  ~WebBackend() override { emscripten_html5_remove_all_event_listeners(); }

  const char* name() const override { return "web"; }
  DesktopInfo nativeDesktop() const override { return DesktopInfo{}; }

  bool setDisplayMode(uint32_t, uint32_t, uint32_t) override { return true; }

  void setExclusiveWindow(HWND window) override {
    exclusive_ = window;
    // Entering full screen needs the user's gesture: Alt+Enter asked for it already
    // in its key handler. Leaving needs none.
    if (!window && hostIsFullScreen()) hostLeaveFullScreen();
  }

  void windowChanged(const WindowView& view) override {
    if (!main_ && view.visible) main_ = view.window;  // the first window shown is the program's
    if (view.window != main_) return;
    if (view.title != view_.title) hostSetTitle(view.title.c_str());
    view_ = view;
  }

  void windowDestroyed(HWND window) override {
    if (window != main_) return;
    main_ = nullptr;
    view_ = WindowView{};
  }

  void present(const desktop::ScreenMemory& screen) override {
    RECT area{};
    if (!shownArea(screen, &area)) return;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width != canvasWidth_ || height != canvasHeight_) {
      hostResizeCanvas(width, height);
      canvasWidth_ = width;
      canvasHeight_ = height;
    }
    screenToRgba(screen, area, rgba_);
    hostShowPicture(rgba_.data(), width, height);
  }

  void framePresented(InputSink&) override {
    hostFrameShown();
    hostOfferCaptures();
    // Unpaced (no vertical-blank wait this frame): the page still gets its turn.
    if (!waitedThisFrame_) yieldNow();
    waitedThisFrame_ = false;
    framesSinceYield_ = 0;
  }

  void pumpEvents(InputSink& sink) override {
    if (emscripten_get_now() - lastYield_ > kIdleMilliseconds) {
      hostWaitAnimationFrame();
      lastYield_ = emscripten_get_now();
    }
    while (!events_.empty()) {
      UserEvent e = events_.front();
      events_.pop_front();
      deliver(e, sink);
    }
  }

  // The page's events come in only while the program is suspended, so a program
  // with nothing to show sleeps a display frame at a time instead of spinning
  // until its next yield; a timer may fall due up to one frame late.
  void waitForEvents(int64_t timeoutMs) override {
    if (timeoutMs == 0) return;
    hostWaitAnimationFrame();
    lastYield_ = emscripten_get_now();
  }

  int messageBox(const MessageBoxRequest& request) override {
    const int answer =
        hostMessageBox(request.text.c_str(), request.caption.c_str(), request.flags, request.defaultAnswer);
    lastYield_ = emscripten_get_now();
    // Keys the dialog took must not stay down for the program.
    releaseHeldKeys();
    return answer;
  }

  void beep(UINT) override {}

  void cursorChanged(bool visible, const RECT*) override { hostShowCursor(visible); }

  void waitVerticalBlank() override {
    hostWaitAnimationFrame();
    lastYield_ = emscripten_get_now();
    waitedThisFrame_ = true;
  }

 private:
  void yieldNow() {
    hostYield();
    lastYield_ = emscripten_get_now();
  }

  // The part of the screen the canvas shows: the whole display mode in full
  // screen, else the main window's client area on the desktop.
  bool shownArea(const desktop::ScreenMemory& screen, RECT* area) const {
    if (screen.bytes.empty() || screen.width == 0 || screen.height == 0) return false;
    if (exclusive_) {
      *area = RECT{0, 0, static_cast<LONG>(screen.width), static_cast<LONG>(screen.height)};
      return true;
    }
    if (!main_ || !view_.visible || view_.minimized) return false;
    const RECT& r = view_.hostRect;
    *area = RECT{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, LONG(screen.width)),
                 std::min<LONG>(r.bottom, LONG(screen.height))};
    return area->right > area->left && area->bottom > area->top;
  }

  // ---- the page's events, queued until the program asks for them ----

  void listen() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebBackend::onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebBackend::onKey);
    emscripten_set_mousemove_callback(kCanvas, this, true, &WebBackend::onMouse);
    emscripten_set_mousedown_callback(kCanvas, this, true, &WebBackend::onMouse);
    // A button let go anywhere on the page ends a press that began on the canvas.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebBackend::onMouse);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebBackend::onFocus);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebBackend::onFocus);
    emscripten_set_visibilitychange_callback(this, true, &WebBackend::onVisibility);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &WebBackend::onFullScreen);
  }

  static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
    auto* me = static_cast<WebBackend*>(self);
    if (hostDialogOpen()) return EM_FALSE;
    const UINT vk = virtualKeyFromCode(e->code);
    if (vk == 0) return EM_FALSE;
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    // Full screen is only granted inside the user's own key handler, so it is asked
    // for here; the program's switch to full screen follows the keys.
    if (down && !e->repeat && vk == VK_RETURN && e->altKey) {
      if (hostIsFullScreen())
        hostLeaveFullScreen();
      else
        hostEnterFullScreen();
    }
    me->events_.push_back(UserEvent{UserEvent::Key, static_cast<int>(vk), down ? 1 : 0});
    if (down)
      me->held_.push_back(vk);
    else
      me->held_.erase(std::remove(me->held_.begin(), me->held_.end(), vk), me->held_.end());
    // Taken: F5 must not reload the page, nor Space scroll it.
    return EM_TRUE;
  }

  static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto* me = static_cast<WebBackend*>(self);
    if (hostDialogOpen()) return EM_FALSE;
    POINT at{};
    const bool onPicture = me->toScreen(e->targetX, e->targetY, &at);
    if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
      // Only the release of a press that began on the canvas.
      const UINT vk = buttonKey(e->button);
      if (!vk || std::find(me->pressed_.begin(), me->pressed_.end(), vk) == me->pressed_.end()) return EM_FALSE;
      me->pressed_.erase(std::remove(me->pressed_.begin(), me->pressed_.end(), vk), me->pressed_.end());
      if (onPicture) me->events_.push_back(UserEvent{UserEvent::Move, at.x, at.y});
      me->events_.push_back(UserEvent{UserEvent::Button, static_cast<int>(vk), 0});
      return EM_TRUE;
    }
    if (!onPicture) return EM_FALSE;
    me->events_.push_back(UserEvent{UserEvent::Move, at.x, at.y});
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
      const UINT vk = buttonKey(e->button);
      if (!vk) return EM_FALSE;
      me->pressed_.push_back(vk);
      me->events_.push_back(UserEvent{UserEvent::Button, static_cast<int>(vk), 1});
    }
    return EM_TRUE;
  }

  static EM_BOOL onFocus(int type, const EmscriptenFocusEvent*, void* self) {
    auto* me = static_cast<WebBackend*>(self);
    const bool active = type == EMSCRIPTEN_EVENT_FOCUS;
    if (!active) me->releaseHeldKeys();
    me->events_.push_back(UserEvent{UserEvent::Activate, active ? 1 : 0, 0});
    return EM_FALSE;
  }

  static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    static_cast<WebBackend*>(self)->events_.push_back(UserEvent{UserEvent::Show, e->hidden ? 0 : 1, 0});
    return EM_FALSE;
  }

  static EM_BOOL onFullScreen(int, const EmscriptenFullscreenChangeEvent* e, void* self) {
    auto* me = static_cast<WebBackend*>(self);
    // The browser left full screen on its own (Escape, another tab): the program
    // leaves its full screen too, as if the user had pressed Alt+Enter.
    if (!e->isFullscreen && me->exclusive_) me->events_.push_back(UserEvent{UserEvent::FullScreenLost, 0, 0});
    return EM_FALSE;
  }

  static UINT buttonKey(unsigned short button) {
    switch (button) {
      case 0: return VK_LBUTTON;
      case 1: return VK_MBUTTON;
      case 2: return VK_RBUTTON;
      default: return 0;
    }
  }

  // A point on the canvas element (CSS pixels) to the screen pixel under it. The
  // page shows the picture scaled to fit with its aspect kept, centred.
  bool toScreen(long x, long y, POINT* at) const {
    if (canvasWidth_ <= 0 || canvasHeight_ <= 0) return false;
    double boxW = 0, boxH = 0;
    hostCanvasBox(&boxW, &boxH);
    if (boxW <= 0 || boxH <= 0) return false;
    const double scale = std::min(boxW / canvasWidth_, boxH / canvasHeight_);
    const double px = (static_cast<double>(x) - (boxW - canvasWidth_ * scale) / 2) / scale;
    const double py = (static_cast<double>(y) - (boxH - canvasHeight_ * scale) / 2) / scale;
    if (px < 0 || py < 0 || px >= canvasWidth_ || py >= canvasHeight_) return false;
    const LONG left = exclusive_ ? 0 : view_.hostRect.left;
    const LONG top = exclusive_ ? 0 : view_.hostRect.top;
    at->x = left + static_cast<LONG>(std::floor(px));
    at->y = top + static_cast<LONG>(std::floor(py));
    return true;
  }

  void releaseHeldKeys() {
    for (UINT vk : held_) events_.push_back(UserEvent{UserEvent::Key, static_cast<int>(vk), 0});
    held_.clear();
  }

  void deliver(const UserEvent& e, InputSink& sink) {
    switch (e.kind) {
      case UserEvent::Key: sink.keyEvent(static_cast<UINT>(e.a), e.b != 0); break;
      case UserEvent::Move: sink.mouseMove(e.a, e.b); break;
      case UserEvent::Button: sink.mouseButton(static_cast<UINT>(e.a), e.b != 0); break;
      case UserEvent::Activate: sink.activation(e.a != 0); break;
      case UserEvent::Show: sink.systemCommand(e.a ? SC_RESTORE : SC_MINIMIZE); break;
      case UserEvent::FullScreenLost:
        if (!exclusive_) break;
        sink.keyEvent(VK_MENU, true);
        sink.keyEvent(VK_RETURN, true);
        sink.keyEvent(VK_RETURN, false);
        sink.keyEvent(VK_MENU, false);
        break;
    }
  }

  HWND main_ = nullptr;
  HWND exclusive_ = nullptr;
  WindowView view_;
  int canvasWidth_ = 0;
  int canvasHeight_ = 0;
  std::vector<uint8_t> rgba_;
  std::deque<UserEvent> events_;
  std::vector<UINT> held_;
  std::vector<UINT> pressed_;
  double lastYield_ = 0;
  bool waitedThisFrame_ = false;
  int framesSinceYield_ = 0;
};

}  // namespace
}  // namespace platform::web

namespace platform {

std::unique_ptr<Backend> createWebBackend(std::string&) { return std::make_unique<web::WebBackend>(); }

}  // namespace platform

namespace platform::web {
namespace {

// In a page the page is the display: the web backend is the default there.
bool inPage() { return true; }

std::unique_ptr<Backend> makeWeb(std::vector<ScriptAction> script, const DesktopInfo&, std::string& error) {
  if (!script.empty()) std::fprintf(stderr, "VANTREL_KEYS: key scripts are replayed by the headless backend only\n");
  return createWebBackend(error);
}

[[maybe_unused]] const bool registered = registerBackend({"web", inPage, makeWeb});

}  // namespace
}  // namespace platform::web
