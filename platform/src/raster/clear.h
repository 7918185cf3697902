// Clearing colour, depth and stencil in rectangles cut to the draw target's clip
// rectangle (and, for the tiled path, to one band of rows).
#pragma once

#include <cstdint>

#include "draw_target.h"
#include "raster.h"

namespace raster {

struct ClearRequest {
  uint32_t flags = 0;
  uint32_t colour = 0;
  float z = 1.0f;
  uint32_t stencil = 0;
};

// Clears `rect` of the target, cut to target.clip and to `within`.
void clearRect(const DrawTarget& target, const Rect& rect, const ClearRequest& request, const ClipRect& within);

}  // namespace raster
