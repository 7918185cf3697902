/*
 * Classifies formats and gives their sizes and depth bit layouts. Target and texture setup both
 * run the surface check before a surface is used, and that check relies on a size of zero to
 * reject Unknown. Reads and writes of 32-bit depth take their shift and mask from the layout
 * table.
 */
#include "pixel_format.h"

#include <cstdlib>

namespace raster {

int bytesPerPixel(Format f) {
  switch (f) {
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4:
    case Format::Z16:
      return 2;
    case Format::R8G8B8:
      return 3;
    case Format::X8R8G8B8:
    case Format::A8R8G8B8:
    case Format::Z24X8:
    case Format::Z32:
    case Format::Z24S8:
      return 4;
    case Format::Unknown:
      break;
  }
  return 0;
}

bool isDepthFormat(Format f) {
  return f == Format::Z16 || f == Format::Z24X8 || f == Format::Z32 || f == Format::Z24S8;
}

bool isColourFormat(Format f) { return f != Format::Unknown && !isDepthFormat(f); }

bool isUsableSurface(const Surface& s) {
  int bpp = bytesPerPixel(s.format);
  if (s.bits == nullptr || bpp == 0 || s.width <= 0 || s.height <= 0) return false;
  // A negative pitch passes by magnitude, and 64-bit arithmetic keeps width times bpp from
  // overflowing. An R8G8B8 row of 5 pixels needs at least 15 bytes.
  return std::llabs(static_cast<long long>(s.pitch)) >= static_cast<long long>(s.width) * bpp;
}

// Bayer order: neighbouring pixels get thresholds far apart, so a flat colour
// between two steps becomes an even mix of both.
const uint8_t kDitherMatrix[4][4] = {
    {0, 8, 2, 10},
    {12, 4, 14, 6},
    {3, 11, 1, 9},
    {15, 7, 13, 5},
};

DepthLayout depthLayout(Format f) {
  switch (f) {
    case Format::Z16:
      return {0xFFFFu, 0, 0xFFFFu};
    case Format::Z24X8:
      return {0xFFFFFFu, 0, 0x00FFFFFFu};
    case Format::Z24S8:
      // Z 0x123456 is stored as 0x12345600 plus the stencil byte.
      return {0xFFFFFFu, 8, 0xFFFFFF00u};
    case Format::Z32:
      return {0xFFFFFFFFu, 0, 0xFFFFFFFFu};
    default:
      // With an empty mask, writeDepth puts the word back unchanged.
      return {0, 0, 0};
  }
}

}  // namespace raster
