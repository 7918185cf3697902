// Display-wide DirectDraw state.
#include "display.h"

#include <algorithm>
#include <vector>

#include "core/desktop.h"
#include "core/lifecycle.h"
#include "surface.h"

namespace ddraw {
namespace {

// Keeps one record of the display for all DirectDraw objects, beside a list of their live
// surfaces. noticeModeChange compares the desktop with that record and loses the video surfaces
// when it changed, while modeChanged updates the record itself, so DirectDraw's own changes are
// not noticed again later. A reset clears the record but not the list.
struct DisplayState {
  DirectDraw* exclusiveOwner = nullptr;
  uint32_t modeChangesSeen = 0;
  bool heldSeen = false;
  bool seen = false;
};

void resetDisplay();

DisplayState& display() {
  static DisplayState state;
  // A static initialiser runs once, so the hook is added on first use and not on later calls.
  static const bool hooked = (platform::lifecycle::addResetHook(&resetDisplay), true);
  (void)hooked;
  return state;
}

void resetDisplay() { display() = DisplayState{}; }

// Live surfaces register and unregister themselves, so the list survives resets.
std::vector<Surface*>& surfaces() {
  static std::vector<Surface*> list;
  return list;
}

}  // namespace

ScreenMode currentScreenMode() {
  const auto& screen = platform::desktop::screen();
  return {screen.width, screen.height, screen.bitsPerPixel};
}

// Another program changing the mode or taking the display costs every program its
// video memory.
void noticeModeChange() {
  DisplayState& state = display();
  const uint32_t changes = platform::desktop::modeChangeCount();
  const bool held = platform::desktop::heldByOtherProgram();
  // The first look only records, having nothing to compare with. Another program taking the
  // display counts as a loss; its letting go does not.
  const bool lost = state.seen && (changes != state.modeChangesSeen || (held && !state.heldSeen));
  state.modeChangesSeen = changes;
  state.heldSeen = held;
  state.seen = true;
  if (lost) loseVideoSurfaces();
}

void modeChanged() {
  DisplayState& state = display();
  state.modeChangesSeen = platform::desktop::modeChangeCount();
  state.heldSeen = platform::desktop::heldByOtherProgram();
  state.seen = true;
  loseVideoSurfaces();
}

DirectDraw* exclusiveOwner() { return display().exclusiveOwner; }
void setExclusiveOwner(DirectDraw* owner) { display().exclusiveOwner = owner; }

void registerSurface(Surface* surface) { surfaces().push_back(surface); }

void unregisterSurface(Surface* surface) {
  auto& list = surfaces();
  list.erase(std::remove(list.begin(), list.end(), surface), list.end());
}

std::vector<Surface*> surfacesOf(const DirectDraw* owner) {
  std::vector<Surface*> out;
  for (Surface* surface : surfaces())
    if (surface->owner() == owner) out.push_back(surface);
  return out;
}

void loseVideoSurfaces() {
  // This walks the live list itself, so lose() must not register or unregister surfaces.
  for (Surface* surface : surfaces()) surface->lose();
}

}  // namespace ddraw
