// The screen memory is kept in the depth of the current display mode (16, 24 or 32
// bits); the real screen wants 32-bit X8R8G8B8. One row at a time, so the copy to the
// screen converts only the part of the screen that is shown.
#pragma once

#include <cstdint>

namespace platform::sdl {

// Converts `count` pixels of `bitsPerPixel` (16: R5G6B5, 24: B, G, R bytes, 32:
// X8R8G8B8 little-endian) to X8R8G8B8 with the top byte 0xFF. 5- and 6-bit channels
// are widened by repeating their high bits, so white stays white and black black.
// Any other depth writes black.
void convertRowToXrgb(const uint8_t* source, uint32_t bitsPerPixel, uint32_t* target, uint32_t count);

}  // namespace platform::sdl
