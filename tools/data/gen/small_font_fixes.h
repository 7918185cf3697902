// Small-font letters drawn texel by texel: at 10 pixels to the em the hinted
// monospace m, w, M and W close up into grey blocks, so they are drawn here with
// open counters in the cells they have.
#pragma once

#include "glyph_source.h"

namespace fontgen {

// Fills `out` (12 rows, `top` rows above the baseline) and returns true for a code
// that is drawn here.
bool smallFontPixelGlyph(unsigned char code, int top, GlyphBitmap& out);

}  // namespace fontgen
