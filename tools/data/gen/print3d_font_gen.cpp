// print3d_font_gen: makes the overlay's font picture, its six glyph tables and its
// four panel records, and writes them as sources of the tools library.
//
//   print3d_font_gen FONT_DIRECTORY OUTPUT_DIRECTORY [PICTURE.pgm]
//
// FONT_DIRECTORY holds DejaVuSans-Bold.ttf and DejaVuSansMono-Bold.ttf (Debian's
// fonts-dejavu-core puts them in /usr/share/fonts/truetype/dejavu). The output is
// print3d_font.cpp and print3d_panels.cpp; the optional picture is for looking at.
//
// The layout: the big font in seven rows of cells 30 texels apart from the top of
// the picture, the small font in three rows 15 apart at its bottom. A few cells
// have a fixed place and width that the overlay's users rely on (the pins below);
// the rest follow the font's own advances.
#include <cstdio>
#include <string>

#include "font_atlas.h"
#include "glyph_source.h"
#include "key_icons.h"
#include "small_font_fixes.h"
#include "source_writer.h"

using namespace fontgen;

namespace {

// Big font: DejaVu Sans Bold, 26 pixels to the em. A cell is 30 rows; its top row
// stays blank so that filtering at a quad's top edge never reaches the cell above.
constexpr int kBigPixelSize = 26;
constexpr CellRows kBigRows{1, 28, 21};
constexpr int kIconLabelPixelSize = 11;

// Small font: DejaVu Sans Mono Bold, 10 pixels to the em, in 12-row cells.
constexpr int kSmallPixelSize = 10;
constexpr CellRows kSmallRows{0, 11, 8};
constexpr int kSmallDefaultWidth = 7;

struct RowPlan {
  int cellTop;
  int firstColumn;
  const char* codes;
};

const RowPlan kBigPlan[] = {
    {256, 1, ".,:;'\"()*-/=!?$%"},
    {226, 1, "0123456789_+\\&"},
    {196, 1, "abcdefghijklm"},
    {166, 1, "nopqrstuvwxyz"},
    {136, 1, "ABCDEFGHIJK"},
    {106, 1, "LMNOPQRSTU"},
    {76, 1, "VWXYZ@\x01\x02\x03\x04"},
};

const RowPlan kSmallPlan[] = {
    {42, 1, ".,:;'\"()*-/=$%!?0123456789_+\\&"},
    {27, 1, "abcdefghijklmnopqrstuvwxyz"},
    {12, 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ@\x01\x02\x03\x04"},
};

std::vector<Pin> bigPins() {
  std::vector<Pin> pins = {
      {'.', 4, 6}, {'!', 167, 6}, {'0', 1, 17}, {'a', 1, 17}, {'i', 157, 6}, {'m', 206, 27},
      {'A', 1, 24}, {'W', 24, 32}, {1, 151, 23},
  };
  // Digits are drawn at the advance of "0", so their cells share its width.
  for (unsigned char digit = '1'; digit <= '9'; ++digit) pins.push_back({digit, -1, 17});
  return pins;
}

std::vector<Pin> smallPins() {
  std::vector<Pin> pins = {
      {'.', 4, 4}, {'!', 99, 5}, {'0', 139, 7}, {'a', 2, 7}, {'i', 66, 7}, {'m', 98, 8},
      {'A', 2, 7}, {'W', 178, 8}, {1, 221, 6},
  };
  const char* narrow = ",:;'";
  for (const char* p = narrow; *p; ++p) pins.push_back({static_cast<unsigned char>(*p), -1, 4});
  pins.push_back({'"', -1, 6});
  pins.push_back({'(', -1, 5});
  pins.push_back({')', -1, 5});
  pins.push_back({'w', -1, 8});
  pins.push_back({'@', -1, 9});
  return pins;
}

struct Fonts {
  GlyphSource big;
  GlyphSource small;
  GlyphSource iconLabel;
};

bool openFonts(const std::string& directory, Fonts& fonts, std::string& error) {
  std::string sans = directory + "/DejaVuSans-Bold.ttf";
  std::string mono = directory + "/DejaVuSansMono-Bold.ttf";
  return fonts.big.open(sans, kBigPixelSize, Hinting::Light, 0.0f, error) &&
         fonts.small.open(mono, kSmallPixelSize, Hinting::Full, 0.0f, error) &&
         fonts.iconLabel.open(sans, kIconLabelPixelSize, Hinting::Full, 0.0f, error);
}

FontStyle bigStyle(const Fonts& fonts) {
  FontStyle style;
  style.rows = kBigRows;
  style.pins = bigPins();
  style.glyph = [&fonts](unsigned char code, GlyphBitmap& out) {
    KeyIcon icon;
    if (keyIconFor(code, icon)) {
      int height = kBigRows.lastInkRow - kBigRows.firstInkRow + 1;
      return drawBigKeyIcon(icon, fonts.iconLabel, 23, height, kBigRows.baseline - kBigRows.firstInkRow, out);
    }
    return fonts.big.render(code, out);
  };
  return style;
}

FontStyle smallStyle(const Fonts& fonts) {
  FontStyle style;
  style.rows = kSmallRows;
  style.centreInk = true;
  style.pins = smallPins();
  style.glyph = [&fonts](unsigned char code, GlyphBitmap& out) {
    KeyIcon icon;
    if (keyIconFor(code, icon)) {
      drawSmallKeyIcon(icon, kSmallRows.baseline - kSmallRows.firstInkRow, out);
      return true;
    }
    if (smallFontPixelGlyph(code, kSmallRows.baseline - kSmallRows.firstInkRow, out)) return true;
    if (!fonts.small.render(code, out)) return false;
    out.advance = kSmallDefaultWidth;
    return true;
  };
  return style;
}

template <size_t N>
bool placeFont(FontAtlas& atlas, const FontStyle& style, const RowPlan (&plan)[N], Cell (&table)[256],
               std::string& error) {
  for (const RowPlan& row : plan) {
    if (!atlas.placeRow(style, row.cellTop, row.firstColumn, row.codes, table, error)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: print3d_font_gen FONT_DIRECTORY OUTPUT_DIRECTORY [PICTURE.pgm]\n");
    return 2;
  }
  std::string error;
  Fonts fonts;
  FontAtlas atlas;
  FontTables tables{};
  std::string out = argv[2];
  bool ok = openFonts(argv[1], fonts, error) &&
            placeFont(atlas, bigStyle(fonts), kBigPlan, tables.big, error) &&
            placeFont(atlas, smallStyle(fonts), kSmallPlan, tables.small, error) &&
            writeFontSource(out + "/print3d_font.cpp", atlas, tables, error) &&
            writePanelSource(out + "/print3d_panels.cpp", error) &&
            (argc < 4 || writePicture(argv[3], atlas, error));
  if (!ok) {
    std::fprintf(stderr, "print3d_font_gen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
