// The overlay's built-in data: the glyph tables against the rows that users of
// the font rely on, the tables against the picture they describe, and the four
// panel records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "print3d_data.h"

namespace {

struct GlyphRow {
  unsigned char code;
  float bigU, bigV, bigWidth;
  float smallU, smallV, smallWidth;
};

const GlyphRow kTellingRows[] = {
    {1, 0.5898f, 0.2969f, 0.0898f, 0.8633f, 0.0469f, 0.0234f},
    {'!', 0.6523f, 1.0f, 0.0234f, 0.3867f, 0.1641f, 0.0195f},
    {'.', 0.0156f, 1.0f, 0.0234f, 0.0156f, 0.1641f, 0.0156f},
    {'0', 0.0039f, 0.8828f, 0.0664f, 0.543f, 0.1641f, 0.0273f},
    {'A', 0.0039f, 0.5313f, 0.0938f, 0.0078f, 0.0469f, 0.0273f},
    {'W', 0.0938f, 0.2969f, 0.125f, 0.6953f, 0.0469f, 0.0313f},
    {'a', 0.0039f, 0.7656f, 0.0664f, 0.0078f, 0.1055f, 0.0273f},
    {'i', 0.6133f, 0.7656f, 0.0234f, 0.2578f, 0.1055f, 0.0273f},
    {'m', 0.8047f, 0.7656f, 0.1055f, 0.3828f, 0.1055f, 0.0313f},
};

TEST(Print3DData, TellingRowsAreExact) {
  for (const GlyphRow& row : kTellingRows) {
    SCOPED_TRACE(std::string("code ") + std::to_string(row.code));
    EXPECT_EQ(BigFontU[row.code], row.bigU);
    EXPECT_EQ(BigFontV[row.code], row.bigV);
    EXPECT_EQ(BigFontWidth[row.code], row.bigWidth);
    EXPECT_EQ(SmallFontU[row.code], row.smallU);
    EXPECT_EQ(SmallFontV[row.code], row.smallV);
    EXPECT_EQ(SmallFontWidth[row.code], row.smallWidth);
  }
}

const char kPunctuation[] = "!\"$%'()*,-./:;=?";
const char kDigitsAndSigns[] = "0123456789_+\\&";
const char kIcons[] = "\x01\x02\x03\x04";

std::string Covered() {
  return std::string(kPunctuation) + kDigitsAndSigns + "abcdefghijklmnopqrstuvwxyz" + "ABCDEFGHIJKLMNOPQRSTUVWXYZ@" +
         kIcons;
}

struct CellTop {
  const char* codes;
  float big;
  float small;
};

TEST(Print3DData, EveryGlyphSitsInTheRowOfItsClass) {
  const CellTop rows[] = {
      {kPunctuation, 1.0f, 0.1641f},
      {kDigitsAndSigns, 0.8828f, 0.1641f},
      {"abcdefghijklm", 0.7656f, 0.1055f},
      {"nopqrstuvwxyz", 0.6484f, 0.1055f},
      {"ABCDEFGHIJK", 0.5313f, 0.0469f},
      {"LMNOPQRSTU", 0.4141f, 0.0469f},
      {"VWXYZ@\x01\x02\x03\x04", 0.2969f, 0.0469f},
  };
  for (const CellTop& row : rows) {
    for (const char* p = row.codes; *p; ++p) {
      unsigned char code = (unsigned char)*p;
      SCOPED_TRACE(std::string("code ") + std::to_string(code));
      EXPECT_EQ(BigFontV[code], row.big);
      EXPECT_EQ(SmallFontV[code], row.small);
    }
  }
}

TEST(Print3DData, ExactlyTheListedCharactersHaveGlyphs) {
  std::string covered = Covered();
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    bool listed = code != 0 && covered.find((char)code) != std::string::npos;
    if (listed) {
      EXPECT_GT(BigFontWidth[code], 0.0f);
      EXPECT_GT(SmallFontWidth[code], 0.0f);
    } else {
      float all[] = {BigFontU[code],   BigFontV[code],   BigFontWidth[code],
                     SmallFontU[code], SmallFontV[code], SmallFontWidth[code]};
      for (float value : all) EXPECT_EQ(value, 0.0f);
    }
  }
}

// n / 256 rounded half up to four decimals, as the tables write texel positions.
float FourDecimals(int texels) { return (float)((texels * 20000 + 256) / 512) / 10000.0f; }

TEST(Print3DData, TableValuesAreTexelPositionsWrittenWithFourDecimals) {
  const float* tables[] = {BigFontU, BigFontV, BigFontWidth, SmallFontU, SmallFontV, SmallFontWidth};
  for (const float* table : tables) {
    for (int code = 0; code < 256; ++code) {
      int texels = (int)std::lround(table[code] * 256.0f);
      EXPECT_EQ(table[code], FourDecimals(texels)) << "code " << code;
    }
  }
}

// The picture as the tables see it: column x, stored row r (0 is the bottom).
int Coverage(int x, int storedRow) {
  if (x < 0 || x > 255 || storedRow < 0 || storedRow > 255) return 0;
  return D3DTPrint3DFontImage[storedRow * 256 + x] >> 4;
}

struct Cell {
  int u, top, width;
};

Cell CellOf(const float* u, const float* v, const float* width, unsigned char code) {
  return {(int)std::lround(u[code] * 256), (int)std::lround(v[code] * 256), (int)std::lround(width[code] * 256)};
}

// Ink in the cell's columns over `rows` stored rows below its top, and none in
// the columns either side, so filtering at a quad's edge never picks up a
// neighbour.
void ExpectInkInsideCell(const Cell& cell, int rows) {
  int ink = 0, outside = 0;
  for (int r = cell.top - rows; r < cell.top; ++r) {
    for (int x = cell.u; x < cell.u + cell.width; ++x) ink += Coverage(x, r);
    outside += Coverage(cell.u - 1, r) + Coverage(cell.u + cell.width, r);
  }
  EXPECT_GT(ink, 0);
  EXPECT_EQ(outside, 0);
}

TEST(Print3DData, BigGlyphsHaveInkInsideTheirCellsOnly) {
  std::string covered = Covered();
  for (char c : covered) {
    unsigned char code = (unsigned char)c;
    SCOPED_TRACE("code " + std::to_string(code));
    Cell cell = CellOf(BigFontU, BigFontV, BigFontWidth, code);
    ExpectInkInsideCell(cell, 30);
    // A quad's top samples the cell's top row: it stays blank so the cell above
    // never shows.
    for (int x = cell.u; x < cell.u + cell.width; ++x) EXPECT_EQ(Coverage(x, cell.top - 1), 0);
  }
}

TEST(Print3DData, SmallGlyphsHaveInkInsideTheirCellsOnly) {
  std::string covered = Covered();
  for (char c : covered) {
    unsigned char code = (unsigned char)c;
    SCOPED_TRACE("code " + std::to_string(code));
    Cell cell = CellOf(SmallFontU, SmallFontV, SmallFontWidth, code);
    ExpectInkInsideCell(cell, 12);
    for (int x = cell.u - 1; x <= cell.u + cell.width; ++x) {
      EXPECT_EQ(Coverage(x, cell.top), 0);
      EXPECT_EQ(Coverage(x, cell.top - 13), 0);
    }
  }
}

TEST(Print3DData, CellsOfOneRowDoNotOverlap) {
  std::string covered = Covered();
  const float* fonts[2][3] = {{BigFontU, BigFontV, BigFontWidth}, {SmallFontU, SmallFontV, SmallFontWidth}};
  for (const auto& font : fonts) {
    for (char a : covered) {
      for (char b : covered) {
        Cell first = CellOf(font[0], font[1], font[2], (unsigned char)a);
        Cell second = CellOf(font[0], font[1], font[2], (unsigned char)b);
        if (a == b || first.top != second.top) continue;
        bool apart = first.u + first.width <= second.u || second.u + second.width <= first.u;
        EXPECT_TRUE(apart) << a << " and " << b;
      }
    }
  }
}

uint32_t ReadLittleEndian(const unsigned char* p, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

// The texel the device sees: the stored alpha nibble is inverted.
uint16_t PanelTexel(int image, int row, int column) {
  const unsigned char* texel = &D3DTPrint3DPanelImages[image][16 + 2 * (16 * row + column)];
  return (uint16_t)(ReadLittleEndian(texel, 2) ^ 0xF000);
}

TEST(Print3DData, PanelRecordsCarryTheirHeader) {
  for (int image = 0; image < 4; ++image) {
    const unsigned char* record = D3DTPrint3DPanelImages[image];
    EXPECT_EQ(std::memcmp(record, "ZOTX", 4), 0);
    EXPECT_EQ(ReadLittleEndian(record + 4, 4), 520u);
    EXPECT_EQ(ReadLittleEndian(record + 8, 4), 0x902u);
    EXPECT_EQ(ReadLittleEndian(record + 12, 2), 16u);
    EXPECT_EQ(ReadLittleEndian(record + 14, 2), 16u);
  }
}

TEST(Print3DData, PanelImagesAreTheFramedAndPlainPanels) {
  // Stored 0111 along the bottom edge is opaque near-black; stored 2FFF in the
  // centre is translucent white.
  EXPECT_EQ(ReadLittleEndian(&D3DTPrint3DPanelImages[0][16], 2), 0x0111u);
  EXPECT_EQ(PanelTexel(0, 0, 0), 0xF111);
  EXPECT_EQ(ReadLittleEndian(&D3DTPrint3DPanelImages[0][16 + 2 * (16 * 7 + 8)], 2), 0x2FFFu);
  EXPECT_EQ(PanelTexel(0, 7, 8), 0xDFFF);
  // The bevel: light along the top and left, dark along the bottom and right.
  EXPECT_EQ(PanelTexel(0, 15, 1), 0xFAAA);
  EXPECT_EQ(PanelTexel(0, 10, 5), 0xE999);
  EXPECT_EQ(PanelTexel(0, 8, 15), 0xF111);
  for (int row = 0; row < 16; ++row) {
    for (int column = 0; column < 16; ++column) {
      EXPECT_EQ(PanelTexel(1, row, column), 0xDFFF);
      EXPECT_EQ(PanelTexel(2, row, column), PanelTexel(0, row, column) | 0xF000);
      EXPECT_EQ(PanelTexel(3, row, column), 0xFFFF);
    }
  }
}

}  // namespace
