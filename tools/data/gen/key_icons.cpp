/*
 * Draws key icons as coverage bitmaps of the same kind that font glyphs use. A big icon is built
 * from shapes, which are functions telling whether a point is inside: applyShape samples them to
 * paint a rounded cap, cutLabel removes the letters, and a second applyShape removes the symbol.
 * The cap must be painted first, because both cuts can only lower coverage that is already there.
 * A small icon is copied texel by texel from a table of strings.
 */
#include "key_icons.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace fontgen {

namespace {

struct Point {
  float x, y;
};

using Shape = std::function<bool(Point)>;

// Samples sit at the centres of a 4 x 4 grid, at 0.125, 0.375, 0.625 and 0.875 of the texel each
// way, so 8 hits give 0.5.
float shapeCoverage(const Shape& inside, int x, int y) {
  constexpr int kSamples = 4;
  int hits = 0;
  for (int sy = 0; sy < kSamples; ++sy) {
    for (int sx = 0; sx < kSamples; ++sx) {
      Point p{x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples};
      hits += inside(p) ? 1 : 0;
    }
  }
  return hits / float(kSamples * kSamples);
}

// Paints a shape, or with `erase` cuts it out of what is there, antialiased from
// 4 x 4 samples per texel.
void applyShape(GlyphBitmap& out, const Shape& inside, bool erase) {
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      float c = shapeCoverage(inside, x, y);
      float& texel = out.coverage[static_cast<size_t>(y * out.width + x)];
      texel = erase ? std::min(texel, 1.0f - c) : std::max(texel, c);
    }
  }
}

// Measures from the nearest point of the box shrunk by the radius, which is the point itself
// except near the border. For a box from 0 to 20 with radius 4, point (1, 1) is measured from (4,
// 4): 9 + 9 exceeds 16, so the corner is cut. The radius must not exceed half of either side, or
// the clamp bounds cross.
Shape roundedBox(float x0, float y0, float x1, float y1, float radius) {
  return [=](Point p) {
    float cx = std::clamp(p.x, x0 + radius, x1 - radius);
    float cy = std::clamp(p.y, y0 + radius, y1 - radius);
    float dx = p.x - cx, dy = p.y - cy;
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1 && dx * dx + dy * dy <= radius * radius;
  };
}

// The lambda copies both shapes, so temporaries may be passed in and the result outlives them.
Shape outline(const Shape& outer, const Shape& inner) {
  return [=](Point p) { return outer(p) && !inner(p); };
}

Shape box(float x0, float y0, float x1, float y1) {
  return [=](Point p) { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; };
}

// A point is inside when it is not on opposite sides of two edges. This works for either winding
// order, and points on an edge count as inside.
Shape triangle(Point a, Point b, Point c) {
  return [=](Point p) {
    auto side = [](Point u, Point v, Point q) { return (v.x - u.x) * (q.y - u.y) - (v.y - u.y) * (q.x - u.x); };
    float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
    bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
  };
}

// t is the nearest place along the segment, and clamping it to 0..1 gives the line round ends. The
// two points must differ, or the division is by zero.
Shape stroke(Point a, Point b, float halfWidth) {
  return [=](Point p) {
    float vx = b.x - a.x, vy = b.y - a.y;
    float t = std::clamp(((p.x - a.x) * vx + (p.y - a.y) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    float dx = p.x - (a.x + t * vx), dy = p.y - (a.y + t * vy);
    return dx * dx + dy * dy <= halfWidth * halfWidth;
  };
}

Shape either(const Shape& a, const Shape& b) {
  return [=](Point p) { return a(p) || b(p); };
}

// The key's symbol in the lower part of the cap, inside (x0..x1, y0..y1).
Shape bigSymbol(KeyIcon icon, float x0, float y0, float x1, float y1) {
  float midY = (y0 + y1) / 2, shaft = 1.4f;
  float headLength = (y1 - y0) * 0.6f;
  switch (icon) {
    case KeyIcon::F1:
      // The shaft reaches half a texel into the head so that no seam shows between them.
      return either(triangle({x0, midY}, {x0 + headLength, y0}, {x0 + headLength, y1}),
                    box(x0 + headLength - 0.5f, midY - shaft, x1, midY + shaft));
    case KeyIcon::F2:
      return either(triangle({x1, midY}, {x1 - headLength, y0}, {x1 - headLength, y1}),
                    box(x0, midY - shaft, x1 - headLength + 0.5f, midY + shaft));
    case KeyIcon::F3:
      return either(outline(box(x0, y0, x1, y1), box(x0 + 1.5f, y0 + 1.5f, x1 - 1.5f, y1 - 1.5f)),
                    box(x0, y0, x1, y0 + 3.5f));
    case KeyIcon::Esc:
    default: {
      // Narrows the cross to a square, assuming the area is wider than tall: 14 x 9.5 gives an
      // inset of 2.25 and a cross 9.5 wide.
      float inset = ((x1 - x0) - (y1 - y0)) / 2;
      return either(stroke({x0 + inset, y0}, {x1 - inset, y1}, 1.4f),
                    stroke({x1 - inset, y0}, {x0 + inset, y1}, 1.4f));
    }
  }
}

const char* labelOf(KeyIcon icon) {
  switch (icon) {
    case KeyIcon::F1: return "F1";
    case KeyIcon::F2: return "F2";
    case KeyIcon::F3: return "F3";
    case KeyIcon::Esc:
    default: return "Esc";
  }
}

// Tracking goes between letters only, so the one added after the last is taken off again. Advances
// 8, 7 and 7 with tracking -1 give 19 + 1 = 20. Codes without a glyph add nothing, just as
// cutLabel skips them.
int labelWidth(const GlyphSource& font, const char* text, int tracking) {
  int width = 0;
  GlyphBitmap glyph;
  for (const char* p = text; *p; ++p) {
    if (font.render(static_cast<unsigned char>(*p), glyph)) width += glyph.advance + tracking;
  }
  return width - tracking;
}

// Cuts `text` out of the key, centred on column `centreX` with its baseline on row
// `baseline`, its letters drawn closer together where it would not fit `room`.
void cutLabel(const GlyphSource& font, const char* text, float centreX, int baseline, int room,
              GlyphBitmap& out) {
  // Tightening stops at -3 even if the text is still too wide; the bounds test below then clips
  // whatever leaves the bitmap.
  int tracking = 0;
  while (tracking > -3 && labelWidth(font, text, tracking) > room) --tracking;
  int penX = static_cast<int>(std::lround(centreX - labelWidth(font, text, tracking) / 2.0f));
  GlyphBitmap glyph;
  for (const char* p = text; *p; ++p) {
    if (!font.render(static_cast<unsigned char>(*p), glyph)) continue;
    for (int y = 0; y < glyph.height; ++y) {
      for (int x = 0; x < glyph.width; ++x) {
        int ox = penX + glyph.left + x, oy = baseline - glyph.top + y;
        if (ox < 0 || oy < 0 || ox >= out.width || oy >= out.height) continue;
        float& texel = out.coverage[static_cast<size_t>(oy * out.width + ox)];
        // Leaves at most the uncovered share of the texel, so where tightened letters overlap the
        // deeper cut stands.
        texel = std::min(texel, 1.0f - glyph.at(x, y));
      }
    }
    penX += glyph.advance + tracking;
  }
}

// 6 x 12 texels: the label in two-column letters above the symbol.
const char* const kSmallIcons[4][12] = {
    {"##..#.", "#..##.", "##..#.", "#...#.", "#...#.", "......",
     "..#...", ".##...", "#####.", ".##...", "..#...", "......"},
    {"##.##.", "#...#.", "##.##.", "#..#..", "#..##.", "......",
     "...#..", "...##.", "#####.", "...##.", "...#..", "......"},
    {"##.##.", "#...#.", "##.##.", "#...#.", "#..##.", "......",
     "#####.", "#####.", "#...#.", "#...#.", "#####.", "......"},
    {"##.##.", "#..#..", "##.##.", "#...#.", "##.##.", "......",
     "#...#.", ".#.#..", "..#...", ".#.#..", "#...#.", "......"},
};

}  // namespace

// The order of KeyIcon must follow the codes, since code 1 becomes value 0. The output is left
// alone on failure.
bool keyIconFor(unsigned char code, KeyIcon& icon) {
  if (code < 1 || code > 4) return false;
  icon = static_cast<KeyIcon>(code - 1);
  return true;
}

bool drawBigKeyIcon(KeyIcon icon, const GlyphSource& labelFont, int width, int height, int top,
                    GlyphBitmap& out) {
  out.width = width;
  out.height = height;
  out.left = 0;
  out.top = top;
  out.advance = width;
  out.coverage.assign(static_cast<size_t>(width * height), 0.0f);
  // A solid key cap with its label and symbol cut out reads better when small
  // than strokes on a clear ground. One blank column each side keeps keys apart.
  float x0 = 1.0f, x1 = width - 1.0f, y0 = 0.5f, y1 = height - 0.5f;
  applyShape(out, roundedBox(x0, y0, x1, y1, 4.0f), false);
  // For a height of 28 this is row 12, from 11.76.
  int labelBaseline = static_cast<int>(std::lround(height * 0.42f));
  cutLabel(labelFont, labelOf(icon), width / 2.0f, labelBaseline, int(x1 - x0) - 3, out);
  // With a 23 x 28 bitmap the symbol gets rows 14.5 to 24 and columns 4.5 to 18.5, clear of the
  // label above and the cap's rim.
  float symbolTop = labelBaseline + 2.5f, symbolBottom = y1 - 3.5f;
  applyShape(out, bigSymbol(icon, x0 + 3.5f, symbolTop, x1 - 3.5f, symbolBottom), true);
  return true;
}

void drawSmallKeyIcon(KeyIcon icon, int top, GlyphBitmap& out) {
  out.width = 6;
  out.height = 12;
  out.left = 0;
  out.top = top;
  out.advance = 6;
  out.coverage.assign(72, 0.0f);
  // The table is indexed by the enum's value, so its entries must stay in the order of KeyIcon.
  const char* const* rows = kSmallIcons[static_cast<int>(icon)];
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 6; ++x) {
      out.coverage[static_cast<size_t>(y * 6 + x)] = rows[y][x] == '#' ? 1.0f : 0.0f;
    }
  }
}

}  // namespace fontgen
