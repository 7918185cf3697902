// The tracing wrapper around a backend.
#include "backend/traced_backend.h"

#include <cstdio>
#include <string>

#include "core/trace.h"

namespace platform {
namespace {

// Builds one trace line in a fixed buffer of 256 bytes. snprintf stops at 255 characters plus the
// terminator, so a longer line is cut short and never overruns. The pattern reaches snprintf as a
// plain pointer, so each conversion must match the type of its argument.
std::string format(const char* pattern, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

// The casts to long make the values fit %ld whatever integer type LONG is on this platform.
std::string rectText(const RECT& r) {
  return format("(%ld,%ld)-(%ld,%ld)", static_cast<long>(r.left), static_cast<long>(r.top),
                static_cast<long>(r.right), static_cast<long>(r.bottom));
}

void say(const std::string& text) { trace::line(trace::Backend, text); }

// Owns the wrapped backend and forwards each call to it unchanged. Calls that return a logged
// result are traced after the inner call, since the line needs the answer. The void calls are
// traced first, so their line is already out if the inner call blocks or fails. name() is passed
// on without a line.
class TracedBackend final : public Backend {
 public:
  explicit TracedBackend(std::unique_ptr<Backend> inner) : inner_(std::move(inner)) {}

  const char* name() const override { return inner_->name(); }

  DesktopInfo nativeDesktop() const override {
    DesktopInfo info = inner_->nativeDesktop();
    say(format("nativeDesktop() -> %ux%ux%u %uHz", info.width, info.height, info.bitsPerPixel, info.refreshRate));
    return info;
  }
  bool setDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override {
    bool done = inner_->setDisplayMode(width, height, bitsPerPixel);
    say(format("setDisplayMode(%ux%ux%u) -> %s", width, height, bitsPerPixel, done ? "true" : "false"));
    return done;
  }
  void setExclusiveWindow(HWND window) override {
    say(format("setExclusiveWindow(%p)", static_cast<void*>(window)));
    inner_->setExclusiveWindow(window);
  }
  void windowChanged(const WindowView& view) override {
    // The strings from rectText are temporaries that live until the whole statement ends, so their
    // c_str() pointers stay valid while format reads them. The title is cut to its first 40 bytes.
    say(format("windowChanged(%p %s%s window %s client %s \"%.40s\")", static_cast<void*>(view.window),
               view.visible ? "visible" : "hidden", view.minimized ? " minimized" : "",
               rectText(view.windowRect).c_str(), rectText(view.clientRect).c_str(), view.title.c_str()));
    inner_->windowChanged(view);
  }
  void windowDestroyed(HWND window) override {
    say(format("windowDestroyed(%p)", static_cast<void*>(window)));
    inner_->windowDestroyed(window);
  }
  void present(const desktop::ScreenMemory& screen) override {
    say("present()");
    inner_->present(screen);
  }
  void framePresented(InputSink& sink) override {
    say("framePresented()");
    inner_->framePresented(sink);
  }
  void pumpEvents(InputSink& sink) override {
    say("pumpEvents()");
    inner_->pumpEvents(sink);
  }
  void idlePass() override {
    say("idlePass()");
    inner_->idlePass();
  }
  void waitForEvents(int64_t timeoutMs) override {
    say(format("waitForEvents(%lld)", static_cast<long long>(timeoutMs)));
    inner_->waitForEvents(timeoutMs);
  }
  int messageBox(const MessageBoxRequest& request) override {
    // The line appears only once the box has been answered; anything traced while it is open comes
    // before it.
    int answer = inner_->messageBox(request);
    say(format("messageBox(\"%.60s\", flags 0x%X) -> %d", request.text.c_str(), request.flags, answer));
    return answer;
  }
  void beep(UINT type) override {
    say(format("beep(0x%X)", type));
    inner_->beep(type);
  }
  void cursorChanged(bool visible, const RECT* clip) override {
    // A null clip means no clipping rectangle and is written as "free", so it is tested before
    // being dereferenced.
    say(format("cursorChanged(%s, %s)", visible ? "shown" : "hidden", clip ? rectText(*clip).c_str() : "free"));
    inner_->cursorChanged(visible, clip);
  }
  void waitVerticalBlank() override {
    say("waitVerticalBlank()");
    inner_->waitVerticalBlank();
  }

 private:
  std::unique_ptr<Backend> inner_;
};

}  // namespace

std::unique_ptr<Backend> tracedBackend(std::unique_ptr<Backend> inner) {
  // A null backend comes back as null, so the caller can still test for it; the wrapper itself
  // uses inner_ without checking.
  if (!inner) return inner;
  return std::make_unique<TracedBackend>(std::move(inner));
}

}  // namespace platform
