// The surfaces a draw writes and the rectangle it may write in: the viewport cut
// by the colour surface and, when there is one, the depth surface. Whatever the
// vertices say, no path writes outside `clip`.
#pragma once

#include <algorithm>
#include <cstdint>

#include "pixel_format.h"
#include "raster.h"

namespace raster {

struct ClipRect {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  bool operator==(const ClipRect&) const = default;
};

inline ClipRect intersect(const ClipRect& a, const ClipRect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Bytes [begin, end) of memory.
struct ByteRange {
  const uint8_t* begin;
  const uint8_t* end;
  bool overlaps(const ByteRange& o) const { return begin < o.end && o.begin < end; }
};

// The bytes that `height` rows of `rowBytes` bytes, `pitch` apart from `bits`,
// span (a negative pitch runs upwards).
inline ByteRange rowsBytes(const uint8_t* bits, int32_t pitch, int32_t height, int64_t rowBytes) {
  const int64_t last = static_cast<int64_t>(height - 1) * pitch;
  return {bits + std::min<int64_t>(last, 0), bits + std::max<int64_t>(last, 0) + rowBytes};
}

inline ByteRange bytesOf(const Surface& s) {
  return rowsBytes(s.bits, s.pitch, s.height, static_cast<int64_t>(s.width) * bytesPerPixel(s.format));
}

struct DrawTarget {
  Surface colour;
  Surface depth;
  bool hasColour = false;
  bool hasDepth = false;
  ClipRect clip;
  bool operator==(const DrawTarget&) const = default;
};

// `viewport` null: the whole colour surface.
inline DrawTarget makeDrawTarget(const Surface& colour, const Surface& depth, const Viewport* viewport) {
  DrawTarget t;
  t.colour = colour;
  t.depth = depth;
  t.hasColour = isUsableSurface(colour) && isColourFormat(colour.format);
  t.hasDepth = isUsableSurface(depth) && isDepthFormat(depth.format);
  if (!t.hasColour) return t;
  ClipRect area{0, 0, colour.width, colour.height};
  if (viewport != nullptr) {
    int64_t x1 = static_cast<int64_t>(viewport->x) + std::max(viewport->width, 0);
    int64_t y1 = static_cast<int64_t>(viewport->y) + std::max(viewport->height, 0);
    ClipRect v{viewport->x, viewport->y, static_cast<int32_t>(std::min<int64_t>(x1, INT32_MAX)),
               static_cast<int32_t>(std::min<int64_t>(y1, INT32_MAX))};
    area = intersect(area, v);
  }
  if (t.hasDepth) area = intersect(area, ClipRect{0, 0, depth.width, depth.height});
  t.clip = area;
  return t;
}

}  // namespace raster
