/*
 * Looks a character code up in a small table of hand-drawn 12-row pictures and turns the match
 * into a bitmap with coverage 1 for '#' and 0 elsewhere. A code without a picture returns false
 * and leaves `out` untouched.
 */
#include "small_font_fixes.h"

#include <algorithm>
#include <cstring>

namespace fontgen {

namespace {

struct PixelGlyph {
  unsigned char code;
  const char* rows[12];
};

// Rows 1 to 7 hold capitals and rows 3 to 7 the x-height, as in the font.
const PixelGlyph kGlyphs[] = {
    {'m', {"", "", "", "###.##.", "#..#..#", "#..#..#", "#..#..#", "#..#..#", "", "", "", ""}},
    {'w', {"", "", "", "#.....#", "#..#..#", "#..#..#", "#.#.#.#", ".#...#.", "", "", "", ""}},
    {'M', {"", "#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#", "", "", "", ""}},
    {'W', {"", "#.....#", "#.....#", "#.....#", "#..#..#", "#..#..#", "#.#.#.#", ".#...#.", "", "", "", ""}},
};

}  // namespace

bool smallFontPixelGlyph(unsigned char code, int top, GlyphBitmap& out) {
  for (const PixelGlyph& glyph : kGlyphs) {
    if (glyph.code != code) continue;
    int width = 0;
    // The longest row sets the width, as blank rows are empty strings: 5 for M, 7 for the others.
    for (const char* row : glyph.rows) width = std::max(width, static_cast<int>(std::strlen(row)));
    out.width = width;
    out.height = 12;
    out.left = 0;
    out.top = top;
    out.advance = width;
    // Zeroed first, because the loop below writes nothing past a row's terminator.
    out.coverage.assign(static_cast<size_t>(width * 12), 0.0f);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; glyph.rows[y][x]; ++x) {
        out.coverage[static_cast<size_t>(y * width + x)] = glyph.rows[y][x] == '#' ? 1.0f : 0.0f;
      }
    }
    return true;
  }
  return false;
}

}  // namespace fontgen
