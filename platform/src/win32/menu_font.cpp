/*
 * Measures and draws menu text with each glyph trimmed to the columns that hold ink. Rows come
 * from the descender table or, failing that, from the window manager's font. Both charWidth and
 * drawText take the trimmed extent from inkOf, so measured and drawn text keep the same spacing.
 */
#include "win32/menu_font.h"

#include "win32/font.h"

namespace platform::win32::menu_font {
namespace {

constexpr int kSpaceAdvance = 4;
constexpr int kLetterSpacing = 1;
constexpr int kRows = kAscent + kDescent;

// The window manager's glyphs sit on the baseline; in menus the letters that hang
// below it do so, or "g" reads as "9". Nine rows, leftmost pixel in bit 4.
struct Descender {
  unsigned char c;
  uint8_t rows[kRows];
};
constexpr Descender kDescenders[] = {
    {'g', {0x00, 0x00, 0x0F, 0x11, 0x11, 0x11, 0x0F, 0x01, 0x0E}},
    {'j', {0x02, 0x00, 0x06, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'p', {0x00, 0x00, 0x1E, 0x11, 0x11, 0x11, 0x1E, 0x10, 0x10}},
    {'q', {0x00, 0x00, 0x0F, 0x11, 0x11, 0x11, 0x0F, 0x01, 0x01}},
    {'y', {0x00, 0x00, 0x11, 0x11, 0x11, 0x11, 0x0F, 0x01, 0x0E}},
};

uint8_t glyphRow(unsigned char c, int row) {
  for (const Descender& d : kDescenders)
    if (d.c == c) return d.rows[row];
  // The shared font is asked only for the rows above the baseline; rows 7 and 8 of its glyphs are
  // blank.
  return row < kAscent ? win32::font::glyphRow(c, row) : 0;
}

struct Ink {
  int first = 0;  // leftmost inked column
  int width = 0;  // inked columns
};

// ORs all rows to find the columns in use: "j" gives 0x1E, so first is 0, width is 4 and the
// advance 5. A blank glyph returns early, because both scans need a set bit to stop.
Ink inkOf(unsigned char c) {
  int mask = 0;
  for (int row = 0; row < kRows; ++row) mask |= glyphRow(c, row);
  if (mask == 0) return {};
  int first = 0;
  while (!(mask & (0x10 >> first))) ++first;
  int last = win32::font::kGlyphColumns - 1;
  while (!(mask & (0x10 >> last))) --last;
  return Ink{first, last - first + 1};
}

}  // namespace

int charWidth(unsigned char c) {
  Ink ink = inkOf(c);
  return ink.width == 0 ? kSpaceAdvance : ink.width + kLetterSpacing;
}

int textWidth(std::string_view text) {
  int width = 0;
  for (char c : text) width += charWidth(static_cast<unsigned char>(c));
  return width > 0 ? width - kLetterSpacing : 0;
}

int drawText(MenuCanvas& canvas, int x, int y, std::string_view text, uint32_t colour) {
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    Ink ink = inkOf(c);
    for (int row = 0; row < kRows; ++row) {
      uint8_t bits = glyphRow(c, row);
      for (int col = 0; col < ink.width; ++col)
        if (bits & (0x10 >> (ink.first + col))) canvas.put(x + col, y + row, colour);
    }
    x += charWidth(c);
  }
  // Includes the spacing after the last glyph, which textWidth leaves out.
  return x;
}

}  // namespace platform::win32::menu_font
