// Reading BMP files (from disk or from the program's resources) into bitmaps. Every
// size and offset is checked against the data before anything is read: a truncated,
// foreign or unsupported file is refused, never half-read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "win32/wm.h"

namespace platform::win32 {

// Uncompressed 1, 4, 8, 16, 24 and 32 bits per pixel (16 and 32 also with bit fields), bottom-up
// or top-down, with any of the usual info headers. On failure `why` says what is wrong.
bool parseBmp(const uint8_t* data, size_t size, Bitmap& out, std::string& why);

}  // namespace platform::win32
