// Glyph coverage from a font file, through FreeType: the generator's only use of a
// font. Everything downstream works on plain coverage bitmaps.
#pragma once

#include <string>
#include <vector>

namespace fontgen {

// Antialiased coverage, 0 to 1, of one glyph drawn with its origin at (0, 0):
// `left` is the column of the bitmap's first column, `top` the rows above the
// baseline of its first row. `advance` is the pen advance in pixels.
struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  int advance = 0;
  std::vector<float> coverage;  // row by row, top row first

  float at(int x, int y) const { return coverage[static_cast<size_t>(y * width + x)]; }
};

enum class Hinting { Light, Full };

class GlyphSource {
 public:
  GlyphSource() = default;
  GlyphSource(const GlyphSource&) = delete;
  GlyphSource& operator=(const GlyphSource&) = delete;
  ~GlyphSource();

  // Opens the font at `path` for glyphs `pixelSize` pixels to the em. `embolden`
  // thickens every stroke by that many pixels. False, with `error` set, on failure.
  bool open(const std::string& path, int pixelSize, Hinting hinting, float embolden,
            std::string& error);

  // Renders the glyph of `code`; false if the font has none.
  bool render(unsigned code, GlyphBitmap& out) const;

 private:
  void* library_ = nullptr;  // FT_Library
  void* face_ = nullptr;     // FT_Face
  Hinting hinting_ = Hinting::Light;
  float embolden_ = 0.0f;
};

}  // namespace fontgen
