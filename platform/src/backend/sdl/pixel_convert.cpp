/*
 * Converts one row of screen memory to opaque 32-bit pixels, with one loop per depth so that the
 * depth is tested once per row.
 */
#include "backend/sdl/pixel_convert.h"

#include <cstring>

namespace platform::sdl {
namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// Copying the high bits into the low ones reaches the full range: 31 gives 248 | 7 = 255, where a
// bare shift would stop at 248.
uint32_t widen5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t widen6(uint32_t v) { return (v << 2) | (v >> 4); }

}  // namespace

void convertRowToXrgb(const uint8_t* source, uint32_t bitsPerPixel, uint32_t* target, uint32_t count) {
  switch (bitsPerPixel) {
    case 32:
      for (uint32_t i = 0; i < count; ++i) {
        uint32_t pixel;
        // memcpy, because `source` need not be aligned for a 32-bit read.
        std::memcpy(&pixel, source + 4 * i, 4);
        target[i] = pixel | kOpaque;
      }
      return;
    case 24:
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = source + 3 * i;
        target[i] = kOpaque | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
      }
      return;
    case 16:
      for (uint32_t i = 0; i < count; ++i) {
        uint32_t pixel = uint32_t{source[2 * i]} | (uint32_t{source[2 * i + 1]} << 8);
        target[i] = kOpaque | (widen5(pixel >> 11) << 16) | (widen6((pixel >> 5) & 0x3F) << 8) | widen5(pixel & 0x1F);
      }
      return;
    default:
      for (uint32_t i = 0; i < count; ++i) target[i] = kOpaque;
      return;
  }
}

}  // namespace platform::sdl
