// The overlay's font picture and glyph tables, built together: glyphs are placed
// in rows of cells, and each placement writes the glyph's coverage into the
// picture and its cell into the tables, so the two cannot disagree.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "glyph_source.h"

namespace fontgen {

constexpr int kAtlasSize = 256;

// A glyph's cell in texels: left column, top of its row of cells counted from the
// bottom of the picture (the tables' V times 256), and width (pen advance).
struct Cell {
  int u = 0;
  int v = 0;
  int width = 0;
};

// The vertical shape of one font's cells: rows counted down from a cell's top.
struct CellRows {
  int firstInkRow = 0;  // first row that ink may cover
  int lastInkRow = 0;   // last row that ink may cover
  int baseline = 0;     // row just below the baseline
};

// A cell whose place or width is fixed, whatever the flow of its row would give.
struct Pin {
  unsigned char code = 0;
  int u = -1;     // -1: where the flow puts it
  int width = 0;  // 0: the glyph's own width
};

// How one font turns a code into the ink and the natural width of its cell.
struct FontStyle {
  CellRows rows;
  int gap = 1;            // blank columns between neighbouring cells
  bool centreInk = false; // fixed-width cells: ink centred instead of at its bearing
  std::function<bool(unsigned char, GlyphBitmap&)> glyph;
  std::vector<Pin> pins;
};

class FontAtlas {
 public:
  FontAtlas();

  // Places `codes` left to right in the row of cells whose top is `cellTop`
  // texels above the bottom of the picture, starting at column `firstColumn`.
  // False, with `error` set, when a glyph is missing, a pin cannot be met or the
  // row runs out of room.
  bool placeRow(const FontStyle& style, int cellTop, int firstColumn, const char* codes,
                Cell (&table)[256], std::string& error);

  // Coverage 0 to 1; picture row 0 is the top of the picture.
  float coverage(int x, int pictureRow) const;

 private:
  bool fitInk(const FontStyle& style, const GlyphBitmap& ink, const Pin* pin, int& width,
              int& inkColumn, std::string& error) const;
  bool fitRows(const FontStyle& style, const GlyphBitmap& ink, int& inkRow,
               std::string& error) const;
  void paint(const GlyphBitmap& ink, int x, int pictureRow);

  std::vector<float> picture_;
};

}  // namespace fontgen
