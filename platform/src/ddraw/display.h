// What all DirectDraw objects share about the one display: which object holds it
// exclusively, the mode it was last seen in, and the surfaces that lose their
// memory when either changes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dx7.h"

namespace ddraw {

class DirectDraw;
class Surface;

struct ScreenMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bitsPerPixel = 0;
  bool operator==(const ScreenMode&) const = default;
};

ScreenMode currentScreenMode();

// Loses the video-memory surfaces when the desktop's mode changed since DirectDraw
// last looked (a change made behind its back, by the window manager or a test).
void noticeModeChange();
// Records a mode change DirectDraw made itself and loses the surfaces.
void modeChanged();

DirectDraw* exclusiveOwner();
void setExclusiveOwner(DirectDraw* owner);

void registerSurface(Surface* surface);
void unregisterSurface(Surface* surface);
// Every surface that can be lost is lost (its video memory given back).
void loseVideoSurfaces();
// The live surfaces made by one DirectDraw object.
std::vector<Surface*> surfacesOf(const DirectDraw* owner);

}  // namespace ddraw
