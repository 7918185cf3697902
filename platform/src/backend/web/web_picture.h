// The screen memory as the canvas takes it: R, G, B, A bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "core/desktop.h"

namespace platform::web {

// Converts the `area` of `screen` (inside it) to packed R, G, B, A rows in `rgba`
// (resized to fit), opaque. 16-bit (R5G6B5) channels are widened by repeating their
// high bits, so white stays white; 24-bit pixels are B, G, R bytes; any other
// depth gives black.
void screenToRgba(const desktop::ScreenMemory& screen, const RECT& area, std::vector<uint8_t>& rgba);

}  // namespace platform::web
