#include "clear.h"

#include <cstring>

#include "pixel_format.h"

namespace raster {
namespace {

// Repeats one stored pixel along a row: the byte pattern of any format is
// periodic in its pixel size.
void fillRow(uint8_t* row, const uint8_t* pixel, int bytesPerPixel, int32_t count) {
  if (count <= 0) return;
  std::memcpy(row, pixel, static_cast<size_t>(bytesPerPixel));
  size_t filled = static_cast<size_t>(bytesPerPixel), total = filled * static_cast<size_t>(count);
  while (filled < total) {
    size_t n = filled < total - filled ? filled : total - filled;
    std::memcpy(row + filled, row, n);
    filled += n;
  }
}

}  // namespace

void clearRect(const DrawTarget& target, const Rect& rect, const ClearRequest& request, const ClipRect& within) {
  ClipRect r = intersect(intersect(ClipRect{rect.x1, rect.y1, rect.x2, rect.y2}, target.clip), within);
  if (r.empty() || !target.hasColour) return;
  int32_t width = r.x1 - r.x0;

  if ((request.flags & ClearTarget) != 0) {
    const Surface& s = target.colour;
    int bpp = bytesPerPixel(s.format);
    uint8_t pixel[4] = {};
    encodeColour(s.format, pixel, request.colour, kNoDither);
    for (int32_t y = r.y0; y < r.y1; ++y) fillRow(pixelAddress(s, r.x0, y), pixel, bpp, width);
  }

  if (!target.hasDepth) return;
  const Surface& d = target.depth;
  bool clearZ = (request.flags & ClearZ) != 0;
  bool clearStencil = (request.flags & ClearStencil) != 0 && d.format == Format::Z24S8;
  if (!clearZ && !clearStencil) return;
  uint32_t z = depthToInt(d.format, request.z);
  for (int32_t y = r.y0; y < r.y1; ++y) {
    uint8_t* p = pixelAddress(d, r.x0, y);
    int bpp = bytesPerPixel(d.format);
    for (int32_t x = 0; x < width; ++x, p += bpp) {
      if (clearZ) writeDepth(d.format, p, z);
      if (clearStencil) store32(p, (load32(p) & ~0xFFu) | (request.stencil & 0xFFu));
    }
  }
}

}  // namespace raster
