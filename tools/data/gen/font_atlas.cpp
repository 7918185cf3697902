/*
 * Packs glyphs into one square picture and records where each one landed. For each code of a row,
 * placeRow gets the ink from the style, lets fitInk choose the cell width and ink column and
 * fitRows the ink row, then paints the ink and writes the cell. A pen column runs through the row,
 * moved on by each cell's width and gap, or forward to a pin. The first failure ends the row, and
 * glyphs placed before it stay in the picture and the table.
 */
#include "font_atlas.h"

#include <algorithm>
#include <cmath>

namespace fontgen {

namespace {

const Pin* findPin(const FontStyle& style, unsigned char code) {
  for (const Pin& pin : style.pins) {
    if (pin.code == code) return &pin;
  }
  return nullptr;
}

std::string describe(unsigned char code) {
  if (code >= 32 && code < 127) return std::string("'") + static_cast<char>(code) + "'";
  return "code " + std::to_string(code);
}

}  // namespace

FontAtlas::FontAtlas() : picture_(static_cast<size_t>(kAtlasSize * kAtlasSize), 0.0f) {}

float FontAtlas::coverage(int x, int pictureRow) const {
  return picture_[static_cast<size_t>(pictureRow * kAtlasSize + x)];
}

// Without centring or a fixed width, ink 10 wide at bearing 2 with advance 11 gets a cell of
// max(11, 12) = 12, and a negative bearing puts the ink at column 0.
bool FontAtlas::fitInk(const FontStyle& style, const GlyphBitmap& ink, const Pin* pin, int& width,
                       int& inkColumn, std::string& error) const {
  int natural = std::max(ink.advance, ink.width);
  bool fixedWidth = pin && pin->width > 0;
  if (style.centreInk) {
    width = fixedWidth ? pin->width : natural;
    inkColumn = static_cast<int>(std::lround((width - ink.width) / 2.0));
  } else if (fixedWidth) {
    // A fixed width spreads (or takes) the difference evenly on both sides.
    width = pin->width;
    inkColumn = ink.left + static_cast<int>(std::lround((width - ink.advance) / 2.0));
  } else {
    // Ink that overhangs its bearings (j, f) widens the cell instead.
    inkColumn = std::max(0, ink.left);
    width = std::max(natural, inkColumn + ink.width);
  }
  if (ink.width > width) {
    error = "ink " + std::to_string(ink.width) + " wide does not fit a cell of " +
            std::to_string(width);
    return false;
  }
  // The width check above keeps the upper bound from falling below 0, as std::clamp requires.
  inkColumn = std::clamp(inkColumn, 0, width - ink.width);
  return true;
}

// The resulting row is counted from the cell's top. With ink rows 0 to 11 and baseline 8, ink 2
// rows tall with top -3 would start at row 11 and is lifted to 10.
bool FontAtlas::fitRows(const FontStyle& style, const GlyphBitmap& ink, int& inkRow,
                        std::string& error) const {
  const CellRows& rows = style.rows;
  int room = rows.lastInkRow - rows.firstInkRow + 1;
  if (ink.height > room) {
    error = "ink " + std::to_string(ink.height) + " rows tall does not fit " +
            std::to_string(room) + " rows";
    return false;
  }
  // Low marks such as the underscore are lifted into the cell rather than cut.
  inkRow = std::clamp(rows.baseline - ink.top, rows.firstInkRow, rows.lastInkRow + 1 - ink.height);
  return true;
}

void FontAtlas::paint(const GlyphBitmap& ink, int x, int pictureRow) {
  for (int y = 0; y < ink.height; ++y) {
    for (int i = 0; i < ink.width; ++i) {
      // The larger coverage wins, so blank parts of a bitmap do not erase ink already there.
      float& texel = picture_[static_cast<size_t>((pictureRow + y) * kAtlasSize + x + i)];
      texel = std::max(texel, ink.at(i, y));
    }
  }
}

bool FontAtlas::placeRow(const FontStyle& style, int cellTop, int firstColumn, const char* codes,
                         Cell (&table)[256], std::string& error) {
  int x = firstColumn;
  // Cells are measured up from the bottom but picture rows run down, so cellTop 226 begins at row
  // 30.
  int cellTopRow = kAtlasSize - cellTop;
  for (const char* p = codes; *p; ++p) {
    unsigned char code = static_cast<unsigned char>(*p);
    GlyphBitmap ink;
    if (!style.glyph(code, ink)) {
      error = "no glyph for " + describe(code);
      return false;
    }
    const Pin* pin = findPin(style, code);
    // A pin may only skip forward, since moving back could overlap cells already placed.
    if (pin && pin->u >= 0 && pin->u < x) {
      error = describe(code) + " must start at " + std::to_string(pin->u) +
              " but its row has already reached " + std::to_string(x);
      return false;
    }
    if (pin && pin->u >= 0) x = pin->u;
    int width = 0, inkColumn = 0, inkRow = 0;
    if (!fitInk(style, ink, pin, width, inkColumn, error) ||
        !fitRows(style, ink, inkRow, error)) {
      error = describe(code) + ": " + error;
      return false;
    }
    if (x + width > kAtlasSize) {
      error = "the row at " + std::to_string(cellTop) + " runs out of room at " + describe(code);
      return false;
    }
    paint(ink, x + inkColumn, cellTopRow + inkRow);
    table[code] = Cell{x, cellTop, width};
    x += width + style.gap;
  }
  return true;
}

}  // namespace fontgen
