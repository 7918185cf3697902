// The four key icons of the overlay's fonts (codes 1 to 4): F1 with a left arrow,
// F2 with a right arrow, F3 with a window, Esc with a cross. The big ones are a
// key cap with its label over its symbol, drawn from shapes; the small ones are
// drawn texel by texel, as nothing smoother survives at their size.
#pragma once

#include "glyph_source.h"

namespace fontgen {

enum class KeyIcon { F1, F2, F3, Esc };

// Returns false for a code that is not an icon.
bool keyIconFor(unsigned char code, KeyIcon& icon);

// `labelFont` draws the key's label. The bitmap is `width` x `height`, its top
// row `top` rows above the baseline.
bool drawBigKeyIcon(KeyIcon icon, const GlyphSource& labelFont, int width, int height, int top,
                    GlyphBitmap& out);
void drawSmallKeyIcon(KeyIcon icon, int top, GlyphBitmap& out);

}  // namespace fontgen
