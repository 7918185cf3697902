/*
 * Turns character codes into coverage bitmaps. open starts FreeType, loads the font and sets its
 * size; render then loads a glyph, thickens its outline if asked, rasterises it and copies the
 * result out of FreeType's glyph slot. render needs a successful open first.
 */
#include "glyph_source.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace fontgen {

namespace {

FT_Library asLibrary(void* p) { return static_cast<FT_Library>(p); }
FT_Face asFace(void* p) { return static_cast<FT_Face>(p); }

FT_Int32 loadFlags(Hinting hinting) {
  // Light hinting snaps only vertical metrics, keeping the designed shapes for a
  // picture that is drawn scaled; full hinting makes crisp stems for 1:1 use.
  return hinting == Hinting::Light ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_NORMAL;
}

void copyCoverage(const FT_Bitmap& bitmap, GlyphBitmap& out) {
  out.width = static_cast<int>(bitmap.width);
  out.height = static_cast<int>(bitmap.rows);
  out.coverage.assign(static_cast<size_t>(out.width * out.height), 0.0f);
  for (int y = 0; y < out.height; ++y) {
    // Pitch is the byte distance between rows and can exceed the width, while the copy is packed
    // tightly.
    const unsigned char* row = bitmap.buffer + y * bitmap.pitch;
    for (int x = 0; x < out.width; ++x) {
      out.coverage[static_cast<size_t>(y * out.width + x)] = row[x] / 255.0f;
    }
  }
}

}  // namespace

GlyphSource::~GlyphSource() {
  // The face goes first because closing the library also destroys the faces it still holds.
  if (face_) FT_Done_Face(asFace(face_));
  if (library_) FT_Done_FreeType(asLibrary(library_));
}

bool GlyphSource::open(const std::string& path, int pixelSize, Hinting hinting, float embolden,
                       std::string& error) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    error = "cannot start FreeType";
    return false;
  }
  // Stored at once, so that the destructor releases it even if a later step fails.
  library_ = library;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
    error = "cannot open the font " + path;
    return false;
  }
  face_ = face;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
    error = "the font " + path + " cannot be sized";
    return false;
  }
  hinting_ = hinting;
  embolden_ = embolden;
  return true;
}

bool GlyphSource::render(unsigned code, GlyphBitmap& out) const {
  FT_Face face = asFace(face_);
  FT_UInt index = FT_Get_Char_Index(face, code);
  // Index 0 stands for the font's missing-glyph shape, so it counts as no glyph.
  if (index == 0) return false;
  if (FT_Load_Glyph(face, index, loadFlags(hinting_)) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (embolden_ > 0.0f && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // Outline units are 1/64 pixel, so 0.5 becomes 32. Emboldening grows the outline right and up,
    // and moving it back by half keeps it centred.
    FT_Pos strength = static_cast<FT_Pos>(embolden_ * 64.0f);
    FT_Outline_EmboldenXY(&slot->outline, strength, strength);
    FT_Outline_Translate(&slot->outline, -strength / 2, -strength / 2);
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  copyCoverage(slot->bitmap, out);
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  // Rounds 26.6 fixed point to whole pixels: 480 (7.5 pixels) gives 8.
  out.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  return true;
}

}  // namespace fontgen
