#include "backend/headless/headless_backend.h"

#include <algorithm>
#include <cstdio>

#include "core/clock.h"

namespace platform {
namespace {

class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend(std::vector<ScriptAction> script, const DesktopInfo& desktop)
      : script_(std::move(script)), desktop_(desktop) {}

  const char* name() const override { return "headless"; }
  DesktopInfo nativeDesktop() const override { return desktop_; }
  bool setDisplayMode(uint32_t, uint32_t, uint32_t) override { return true; }
  void setExclusiveWindow(HWND) override {}
  void windowChanged(const WindowView&) override {}
  void windowDestroyed(HWND) override {}
  void present(const desktop::ScreenMemory&) override {}

  void framePresented(InputSink&) override {
    ++frame_;
    lastFrameMs_ = clock::milliseconds();
  }

  // While the program presents nothing (minimised, inactive, waiting after a box)
  // the script's frames go on at the display's refresh rate, so that its next
  // action still comes.
  void idlePass() override {
    uint64_t now = clock::milliseconds();
    if (now - lastFrameMs_ < framePeriodMs()) return;
    ++frame_;
    lastFrameMs_ = now;
  }

  void pumpEvents(InputSink& sink) override {
    // Actions fall due once `frame_` frames have passed; frame 0 at start.
    while (next_ < script_.size() && script_[next_].frame <= frame_) perform(script_[next_++], sink);
  }

  // Nothing but the script can wake a headless program: with actions left, the
  // wait ends when the next idle frame is due.
  void waitForEvents(int64_t timeoutMs) override {
    uint64_t wait = timeoutMs < 0 ? kNothingToWaitForMs : static_cast<uint64_t>(timeoutMs);
    if (next_ < script_.size()) {
      uint64_t due = lastFrameMs_ + framePeriodMs();
      uint64_t now = clock::milliseconds();
      wait = std::min<uint64_t>(wait, due > now ? due - now : 0);
    }
    clock::sleep(static_cast<uint32_t>(std::min<uint64_t>(wait, kNothingToWaitForMs)));
  }

  int messageBox(const MessageBoxRequest& request) override { return request.defaultAnswer; }
  void beep(UINT) override {}
  void cursorChanged(bool, const RECT*) override {}
  void waitVerticalBlank() override {}

 private:
  static void pressWith(InputSink& sink, UINT modifier, UINT key) {
    sink.keyEvent(modifier, true);
    sink.keyEvent(key, true);
    sink.keyEvent(key, false);
    sink.keyEvent(modifier, false);
  }

  static void perform(const ScriptAction& a, InputSink& sink) {
    switch (a.verb) {
      case ScriptVerb::Down: sink.keyEvent(a.args[0], true); break;
      case ScriptVerb::Up: sink.keyEvent(a.args[0], false); break;
      case ScriptVerb::Press:
        sink.keyEvent(a.args[0], true);
        sink.keyEvent(a.args[0], false);
        break;
      case ScriptVerb::Alt: pressWith(sink, VK_MENU, a.args[0]); break;
      case ScriptVerb::Ctrl: pressWith(sink, VK_CONTROL, a.args[0]); break;
      case ScriptVerb::Shift: pressWith(sink, VK_SHIFT, a.args[0]); break;
      case ScriptVerb::Menu:
        if (!sink.menuCommand(a.args[0]))
          std::fprintf(stderr, "key script line %d: no menu item %u to pick\n", a.line, a.args[0]);
        break;
      case ScriptVerb::Minimize: sink.systemCommand(SC_MINIMIZE); break;
      case ScriptVerb::Restore: sink.systemCommand(SC_RESTORE); break;
      case ScriptVerb::Close: sink.systemCommand(SC_CLOSE); break;
      case ScriptVerb::Activate: sink.activation(true); break;
      case ScriptVerb::Deactivate: sink.activation(false); break;
      case ScriptVerb::Resize: sink.userResize(static_cast<int>(a.args[0]), static_cast<int>(a.args[1])); break;
      case ScriptVerb::Display: sink.desktopChange(a.args[0], a.args[1], a.args[2]); break;
      case ScriptVerb::Answer: sink.queueAnswer(static_cast<int>(a.args[0])); break;
    }
  }

  // A wait with nothing to wait for still looks at the queue now and then.
  static constexpr uint64_t kNothingToWaitForMs = 1000;

  uint64_t framePeriodMs() const { return std::max<uint64_t>(1000 / std::max<uint32_t>(desktop_.refreshRate, 1), 1); }

  std::vector<ScriptAction> script_;
  DesktopInfo desktop_;
  size_t next_ = 0;
  uint32_t frame_ = 0;
  uint64_t lastFrameMs_ = 0;  // when the last frame, presented or idle, counted
};

}  // namespace

std::unique_ptr<Backend> createHeadlessBackend(std::vector<ScriptAction> script, const DesktopInfo& desktop) {
  return std::make_unique<HeadlessBackend>(std::move(script), desktop);
}

namespace {

std::unique_ptr<Backend> makeHeadless(std::vector<ScriptAction> script, const DesktopInfo& desktop, std::string&) {
  return createHeadlessBackend(std::move(script), desktop);
}

[[maybe_unused]] const bool registered = registerBackend({"headless", nullptr, makeHeadless});

}  // namespace

}  // namespace platform
