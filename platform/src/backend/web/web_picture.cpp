/*
 * Converts a rectangle of screen memory to the byte order a canvas takes, one row at a time. The
 * screen's depth picks a row converter, and each converter writes four bytes per pixel with alpha
 * at 255.
 */
#include "backend/web/web_picture.h"

#include <cstring>

namespace platform::web {
namespace {

void row32(const uint8_t* from, uint8_t* to, uint32_t count) {
  // X8R8G8B8 little-endian: B, G, R, X in memory. Swapping R and B within each
  // word and setting A compiles to a few vector operations.
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t p;
    std::memcpy(&p, from + 4 * i, 4);
    // For p = 0x00123456 this gives 0xFF563412, stored in little-endian memory as 12 34 56 FF. The
    // memcpy calls allow rows that are not aligned to four bytes.
    const uint32_t out = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
    std::memcpy(to + 4 * i, &out, 4);
  }
}

void row24(const uint8_t* from, uint8_t* to, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    to[4 * i] = from[3 * i + 2];
    to[4 * i + 1] = from[3 * i + 1];
    to[4 * i + 2] = from[3 * i];
    to[4 * i + 3] = 0xFF;
  }
}

void row16(const uint8_t* from, uint8_t* to, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    // The low byte comes first in memory.
    const uint32_t p = from[2 * i] | (from[2 * i + 1] << 8);
    const uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
    // Five-bit 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132; green has six bits, so it
    // shifts by 2 and 4.
    to[4 * i] = static_cast<uint8_t>((r << 3) | (r >> 2));
    to[4 * i + 1] = static_cast<uint8_t>((g << 2) | (g >> 4));
    to[4 * i + 2] = static_cast<uint8_t>((b << 3) | (b >> 2));
    to[4 * i + 3] = 0xFF;
  }
}

}  // namespace

void screenToRgba(const desktop::ScreenMemory& screen, const RECT& area, std::vector<uint8_t>& rgba) {
  const uint32_t width = static_cast<uint32_t>(area.right - area.left);
  const uint32_t height = static_cast<uint32_t>(area.bottom - area.top);
  rgba.resize(static_cast<size_t>(width) * height * 4);
  const uint32_t bytes = screen.bitsPerPixel / 8;
  for (uint32_t y = 0; y < height; ++y) {
    // Source rows are pitch bytes apart, which may exceed the visible width, while output rows
    // have no gap. Left and top must not be negative, because they are used as unsigned offsets.
    const uint8_t* from =
        screen.bytes.data() + static_cast<size_t>(area.top + y) * screen.pitch + static_cast<size_t>(area.left) * bytes;
    uint8_t* to = rgba.data() + static_cast<size_t>(y) * width * 4;
    switch (screen.bitsPerPixel) {
      case 32: row32(from, to, width); break;
      case 24: row24(from, to, width); break;
      case 16: row16(from, to, width); break;
      default:
        for (uint32_t i = 0; i < width; ++i) std::memcpy(to + 4 * i, "\0\0\0\xFF", 4);
        break;
    }
  }
}

}  // namespace platform::web
