// The sdl backend's side of minimising and restoring: what the window manager does
// to the host window reaches the program as system commands, and the program's own
// state reaches the host window, even when a batch of events holds both a change
// and its undoing before the program has read the first. SDL runs on its dummy
// video driver; the window manager's events are pushed into SDL's queue.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "backend/sdl/sdl_backend.h"

namespace platform {
namespace {

struct RecordingSink final : InputSink {
  std::vector<WPARAM> commands;
  void keyEvent(UINT, bool) override {}
  void mouseMove(int, int) override {}
  void mouseButton(UINT, bool) override {}
  void systemCommand(WPARAM command) override { commands.push_back(command); }
  void activation(bool) override {}
  void userResize(int, int) override {}
  void userMove(int, int) override {}
  bool clientSizeLimits(POINT*, POINT*) override { return false; }
  bool menuCommand(UINT) override { return false; }
  void desktopChange(uint32_t, uint32_t, uint32_t) override {}
  void queueAnswer(int) override {}
};

class SdlHostWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    backend_ = createSdlBackend(error);
    ASSERT_NE(backend_, nullptr) << error;
    view_.window = reinterpret_cast<HWND>(0x100);
    view_.visible = true;
    view_.resizable = true;
    view_.windowRect = RECT{0, 0, 648, 500};
    view_.hostRect = RECT{4, 4, 644, 496};
    view_.clientRect = RECT{4, 23, 644, 496};
    view_.menuBarHeight = 19;
    backend_->windowChanged(view_);
    pump();
    sink_.commands.clear();
  }

  void pushWindowEvent(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<Uint8>(id);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }

  void pump() { backend_->pumpEvents(sink_); }

  // The window procedure reads a system command and the window manager tells the
  // backend what the window now is.
  void programFollows(bool minimized) {
    view_.minimized = minimized;
    backend_->windowChanged(view_);
  }

  std::unique_ptr<Backend> backend_;
  WindowView view_;
  RecordingSink sink_;
};

TEST_F(SdlHostWindow, MinimiseAndRestoreInOneBatchReachTheProgramBoth) {
  pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  pump();
  EXPECT_EQ(sink_.commands, (std::vector<WPARAM>{SC_MINIMIZE, SC_RESTORE}));
}

TEST_F(SdlHostWindow, RestoreAndMinimiseInOneBatchReachTheProgramBoth) {
  pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  pump();
  programFollows(true);
  pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  pump();
  EXPECT_EQ(sink_.commands, (std::vector<WPARAM>{SC_MINIMIZE, SC_RESTORE, SC_MINIMIZE}));
}

TEST_F(SdlHostWindow, EachChangeIsPassedOnOnceAcrossBatches) {
  pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);  // the state's property and the unmap both say so
  pump();
  pump();
  programFollows(true);
  pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  pump();
  pushWindowEvent(SDL_WINDOWEVENT_RESTORED);  // the end of a maximise: no state of ours
  pump();
  programFollows(false);
  EXPECT_EQ(sink_.commands, (std::vector<WPARAM>{SC_MINIMIZE, SC_RESTORE}));
}

TEST_F(SdlHostWindow, TheProgramThatMinimisesItselfIsNotRestoredByTheBackend) {
  programFollows(true);  // ShowWindow(SW_MINIMIZE) of the program's own
  pump();
  pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);  // the window manager's answer
  pump();
  EXPECT_TRUE(sink_.commands.empty());
}

}  // namespace
}  // namespace platform
