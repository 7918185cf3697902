// The built-in bitmap font of GDI text: 5 x 7 glyphs for printable ASCII, drawn at
// twice their size in 12 x 18 cells (a fixed pitch, like the system's fixed font).
#pragma once

#include <cstdint>

namespace platform::win32::font {

constexpr int kScale = 2;
constexpr int kCellWidth = 6 * kScale;
constexpr int kCellHeight = 9 * kScale;
constexpr int kGlyphRows = 7;
constexpr int kGlyphColumns = 5;
constexpr int kGlyphTop = 1 * kScale;  // cell rows above the glyph

// Row `row` (0 = top) of the glyph for `c`: bit 4 is the leftmost column. Characters
// outside printable ASCII show as '?'.
uint8_t glyphRow(unsigned char c, int row);

}  // namespace platform::win32::font
