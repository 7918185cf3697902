// Print3D text: a string becomes one textured quad per glyph, drawn in a single
// indexed call from the overlay's vertex memory; its width; and the direct call
// that prints a formatted line.
#include <cstdarg>
#include <cstdio>

#include "print3d.h"
#include "print3d_data.h"
#include "print3d_state.h"

// One font as a draw call uses it.
struct Print3DFont {
  const float* u;
  const float* v;
  const float* width;
  float cellHeight;  // texture coordinates from a cell's top to its glyphs' bottom
  float topOffset;   // taken from V to get the top of a quad's texture
};

static const Print3DFont print3dBigFont = {BigFontU, BigFontV, BigFontWidth, 0.11372549f, 0.004347826f};
static const Print3DFont print3dSmallFont = {SmallFontU, SmallFontV, SmallFontWidth, 0.047058824f, 0.0001f};

// The pen's steps for one call, in pixels.
struct Print3DMetrics {
  const Print3DFont* font;
  float unitWidth;  // pixels per unit of texture width
  float lineHeight;
  float spaceWidth;
};

// Where a window's text stops, in pixels; clip is 0 for unclipped text.
struct Print3DClip {
  int clip;
  float right;
  float bottom;
};

static Print3DMetrics Print3DMetricsFor(float size) {
  Print3DMetrics metrics;
  metrics.font = size < 0.0f ? &print3dSmallFont : &print3dBigFont;
  if (size > 0.0f) {
    metrics.unitWidth = print3d.scaleX * size * 255.0f;
    metrics.lineHeight = print3d.scaleY * size * 27.0f;
    metrics.spaceWidth = print3d.scaleX * size * 10.0f;
  } else {
    metrics.unitWidth = print3d.scaleX * 255.0f;
    metrics.lineHeight = print3d.scaleY * 12.0f;
    metrics.spaceWidth = print3d.scaleX * 5.0f;
  }
  return metrics;
}

// 0 when the text is not to be drawn at all (a window beyond the table or not in use).
static int Print3DClipFor(DWORD window, Print3DClip* clip) {
  clip->clip = 0;
  clip->right = 0.0f;
  clip->bottom = 0.0f;
  if (window >= PRINT3D_MAX_WINDOWS) {
    return 0;
  }
  if (window == 0) {
    return 1;
  }
  const Print3DWindow* w = Print3DWindowInUse(window);
  if (!w) {
    return 0;
  }
  clip->clip = 1;
  clip->right = (w->x + w->width - 6.0f) * print3d.scaleX;
  clip->bottom = (w->y + w->height + 9.0f) * print3d.scaleY;
  if (w->flags & PRINT3D_TITLE_SHOWN) {
    clip->bottom += w->titleSize > 0.0f ? print3d.scaleY * w->titleSize * 25.0f : print3d.scaleY * 8.0f;
  }
  return 1;
}

static void Print3DPutVertex(TLVertex* vertex, float x, float y, float z, DWORD colour, float tu, float tv) {
  vertex->x = x;
  vertex->y = y;
  vertex->z = z;
  vertex->rhw = 1.0f - z;
  vertex->diffuse = colour;
  vertex->specular = 0;
  vertex->tu = tu;
  vertex->tv = tv;
}

// Writes quad `quad` for the glyph of `code` with its top-left corner at the pen,
// cut at the clip edges with its texture cut in the same proportion. 0 when the
// glyph lies wholly beyond an edge and makes no quad.
static int Print3DPutGlyph(int quad, unsigned char code, float penX, float penY, float z, DWORD colour,
                           const Print3DMetrics* metrics, const Print3DClip* clip) {
  const Print3DFont* font = metrics->font;
  float u = font->u[code];
  float vTop = font->v[code] - font->topOffset;
  float du = font->width[code];
  float dv = font->cellHeight;
  float w = metrics->unitWidth * du;
  float h = metrics->lineHeight;
  if (clip->clip) {
    if (penX > clip->right || penY > clip->bottom) {
      return 0;
    }
    if (penX + w > clip->right) {
      float cut = clip->right - penX;
      du *= cut / w;
      w = cut;
    }
    if (penY + h > clip->bottom) {
      float cut = clip->bottom - penY;
      dv *= cut / h;
      h = cut;
    }
  }
  TLVertex* vertex = &print3d.vertices[4 * quad];
  Print3DPutVertex(&vertex[0], penX, penY, z, colour, u, vTop);
  Print3DPutVertex(&vertex[1], penX + w, penY, z, colour, u + du, vTop);
  Print3DPutVertex(&vertex[2], penX, penY + h, z, colour, u, vTop - dv);
  Print3DPutVertex(&vertex[3], penX + w, penY + h, z, colour, u + du, vTop - dv);
  return 1;
}

// Digits all advance like "0", so columns of figures line up.
static float Print3DAdvance(unsigned char code, const Print3DMetrics* metrics) {
  if (code >= '0' && code <= '9') {
    code = '0';
  }
  return metrics->unitWidth * metrics->font->width[code];
}

void D3DTPrint3DRenderText(DWORD window, float z, float x, float y, float size, DWORD colour, const char* text) {
  if (!print3d.ready || !text) {
    return;
  }
  Print3DMetrics metrics = Print3DMetricsFor(size);
  Print3DClip clip;
  if (!Print3DClipFor(window, &clip)) {
    return;
  }

  float lineStart = x * print3d.scaleX;
  float penX = lineStart;
  float penY = y * print3d.scaleY;
  int quads = 0;
  for (int i = 0; i < PRINT3D_MAX_CHARACTERS && text[i] != '\0'; i++) {
    unsigned char code = (unsigned char)text[i];
    if (code == ' ') {
      penX += metrics.spaceWidth;
    } else if (code == '\n') {
      penX = lineStart;
      penY += metrics.lineHeight;
    } else {
      quads += Print3DPutGlyph(quads, code, penX, penY, z, colour, &metrics, &clip);
      penX += Print3DAdvance(code, &metrics);
    }
  }

  LPDIRECT3DDEVICE7 device = print3d.device;
  device->SetTexture(0, print3d.textures[PRINT3D_FONT_TEXTURE]);
  if (quads > 0) {
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, print3d.vertices, (DWORD)(4 * quads),
                                 print3d.indices, (DWORD)(6 * quads), 0);
  }
}

float D3DTPrint3DTextWidth(float size, const char* text) {
  if (!text) {
    return 0.0f;
  }
  const float* widths = size < 0.0f ? SmallFontWidth : BigFontWidth;
  float scale = size < 0.0f ? 1.0f : size;
  float spaceWidth = size < 0.0f ? 5.0f : size * 10.0f;
  float width = 0.0f;
  for (const char* p = text; *p != '\0'; p++) {
    unsigned char code = (unsigned char)*p;
    if (code == ' ') {
      width += spaceWidth;
      continue;
    }
    if (code >= '0' && code <= '9') {
      code = '0';
    }
    width += scale * 255.0f * widths[code];
  }
  return width;
}

void D3DTPrint3DText(float x, float y, float size, DWORD colour, const char* format, ...) {
  if (!print3d.ready || !format) {
    return;
  }
  // One more than the characters a draw takes, for the terminator.
  static char buffer[PRINT3D_MAX_CHARACTERS + 1];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);

  D3DTPrint3DRenderStates(0);
  D3DTPrint3DRenderText(0, 0.0f, x * 6.4f, y * 4.8f, size, colour, buffer);
  D3DTPrint3DRenderStates(1);
}
