#include "clear.h"

#include <cstring>

#include "pixel_format.h"

namespace raster {
namespace {

// Writes `bytes` bytes of a row from a pattern of P bytes (a whole number of
// pixels, so every piece starts on a pixel). Fixed-size copies compile to plain
// vector stores.
template <size_t P>
void fillWithPattern(uint8_t* row, size_t bytes, const uint8_t* pattern) {
  size_t i = 0;
  for (; i + P <= bytes; i += P) std::memcpy(row + i, pattern, P);
  std::memcpy(row + i, pattern, bytes - i);
}

// One stored pixel repeated over `count` pixels of a row.
struct RowFill {
  alignas(16) uint8_t pattern[64] = {};
  int bytesPerPixel = 0;
  bool sameBytes = false;  // every byte of the pixel is the same: a memset

  RowFill(const uint8_t* pixel, int bpp) : bytesPerPixel(bpp) {
    for (int i = 0; i < 64; ++i) pattern[i] = pixel[i % bpp];
    sameBytes = true;
    for (int i = 1; i < bpp; ++i) sameBytes &= pixel[i] == pixel[0];
  }

  void operator()(uint8_t* row, int32_t count) const {
    size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(bytesPerPixel);
    if (sameBytes) std::memset(row, pattern[0], bytes);
    else if (bytesPerPixel == 3) fillWithPattern<48>(row, bytes, pattern);
    else fillWithPattern<64>(row, bytes, pattern);
  }
};

// Four 32-bit cells at a time (the compiler's generic vectors: SSE2 on x86-64,
// whatever the processor has elsewhere).
typedef uint32_t Cells4 __attribute__((vector_size(16)));

// Replaces the bits of `set`'s mask in `count` 32-bit cells, keeping `keep`.
void mergeRow(uint8_t* row, int32_t count, uint32_t keep, uint32_t set) {
  Cells4 keep4 = {keep, keep, keep, keep}, set4 = {set, set, set, set};
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    Cells4 v;
    std::memcpy(&v, row + 4 * i, 16);
    v = (v & keep4) | set4;
    std::memcpy(row + 4 * i, &v, 16);
  }
  for (; i < count; ++i) store32(row + 4 * i, (load32(row + 4 * i) & keep) | set);
}

}  // namespace

void clearRect(const DrawTarget& target, const Rect& rect, const ClearRequest& request, const ClipRect& within) {
  ClipRect r = intersect(intersect(ClipRect{rect.x1, rect.y1, rect.x2, rect.y2}, target.clip), within);
  if (r.empty() || !target.hasColour) return;
  int32_t width = r.x1 - r.x0;

  if ((request.flags & ClearTarget) != 0) {
    const Surface& s = target.colour;
    uint8_t pixel[4] = {};
    encodeColour(s.format, pixel, request.colour, kNoDither);
    RowFill fill(pixel, bytesPerPixel(s.format));
    for (int32_t y = r.y0; y < r.y1; ++y) fill(pixelAddress(s, r.x0, y), width);
  }

  if (!target.hasDepth) return;
  const Surface& d = target.depth;
  bool clearZ = (request.flags & ClearZ) != 0;
  bool clearStencil = (request.flags & ClearStencil) != 0 && d.format == Format::Z24S8;
  if (!clearZ && !clearStencil) return;
  uint32_t z = depthToInt(d.format, request.z);

  if (d.format == Format::Z16) {
    uint16_t cell = static_cast<uint16_t>(z);
    uint8_t pixel[2];
    std::memcpy(pixel, &cell, 2);
    RowFill fill(pixel, 2);
    for (int32_t y = r.y0; y < r.y1; ++y) fill(pixelAddress(d, r.x0, y), width);
    return;
  }

  // 32-bit cells: the named parts are replaced, the rest (stencil, X bits) kept.
  DepthLayout layout = depthLayout(d.format);
  uint32_t replace = 0, value = 0;
  if (clearZ) {
    replace |= layout.zMask;
    value |= (z << layout.shift) & layout.zMask;
  }
  if (clearStencil) {
    replace |= 0xFFu;
    value |= request.stencil & 0xFFu;
  }
  if (replace == 0xFFFFFFFFu) {
    uint8_t pixel[4];
    std::memcpy(pixel, &value, 4);
    RowFill fill(pixel, 4);
    for (int32_t y = r.y0; y < r.y1; ++y) fill(pixelAddress(d, r.x0, y), width);
  } else {
    for (int32_t y = r.y0; y < r.y1; ++y) mergeRow(pixelAddress(d, r.x0, y), width, ~replace, value);
  }
}

}  // namespace raster
