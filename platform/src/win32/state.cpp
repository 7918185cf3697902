// The one window-manager instance and its reset.
#include "check/check.h"
#include "core/machine_state.h"
#include "win32/wm.h"

namespace platform::win32 {
namespace {

std::unique_ptr<State>& stateSlot() {
  static std::unique_ptr<State> instance;
  return instance;
}

void initialise(State& s, std::unique_ptr<Backend> newBackend) {
  const MachineSpec& machine = currentMachine();
  s.backend = newBackend ? std::move(newBackend) : createHeadlessBackend();
  s.backendThread = std::this_thread::get_id();
  s.desktopMode = {machine.screenWidth, machine.screenHeight, machine.screenDepth};
  s.cursor = nullptr;
}

}  // namespace

State& state() {
  auto& slot = stateSlot();
  if (!slot) {
    slot = std::make_unique<State>();
    initialise(*slot, nullptr);
    resizeScreen(slot->desktopMode.width, slot->desktopMode.height, slot->desktopMode.bitsPerPixel);
  }
  return *slot;
}

Backend& backend() {
  State& s = state();
  VANTREL_CHECK(std::this_thread::get_id() == s.backendThread, "the backend is used from the program's one thread only");
  return *s.backend;
}

void resetState(std::unique_ptr<Backend> newBackend) {
  bool echo = stateSlot() ? stateSlot()->debugEcho : true;
  // A frame still being copied into the old screen's memory lands before it goes.
  if (stateSlot() && stateSlot()->pendingPixels) {
    std::function<void()> done = std::move(stateSlot()->pendingPixels);
    stateSlot()->pendingPixels = nullptr;
    done();
  }
  // The old backend goes first so that a real window closes before a new one opens.
  if (stateSlot()) stateSlot()->backend.reset();
  stateSlot() = std::make_unique<State>();
  State& s = *stateSlot();
  s.debugEcho = echo;
  initialise(s, std::move(newBackend));
  resizeScreen(s.desktopMode.width, s.desktopMode.height, s.desktopMode.bitsPerPixel);
  resetMenuBar();
}

uintptr_t newHandleValue() {
  // Never reused, so a stale handle can never name a newer object; small enough for
  // the 32-bit command field that RemoveMenu compares submenu handles with.
  static uintptr_t next = 0x10000;
  next += 4;
  return next;
}

}  // namespace platform::win32
