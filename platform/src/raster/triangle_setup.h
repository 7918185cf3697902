// From a draw's vertices to triangles ready to fill: assembly of lists, strips and
// fans, rejection of what cannot be drawn, culling, clipping to the guard band,
// snapping to 1/256 pixel, and the attribute planes. Every path (reference, fast,
// binned) fills the same Triangle records, so coverage and attributes agree bit
// for bit; the paths differ only in how they walk pixels and shade them.
#pragma once

#include <algorithm>
#include <cstdint>

#include "colour_math.h"
#include "raster.h"

namespace raster {

constexpr int kSubPixelBits = 8;
constexpr int32_t kSubPixelOne = 1 << kSubPixelBits;

// Vertices further than this from the origin are clipped away before snapping,
// which keeps every edge function within 64 bits and every pixel offset exact in
// a float.
constexpr float kGuardBand = 16384.0f;

// A coordinate inside the guard band to 1/256 pixel. Clipping leaves every
// coordinate within the guard band; the clamp only keeps rounding noise at its
// edge from ever reaching the integer conversion.
inline int32_t snap(double coordinate) {
  constexpr double limit = static_cast<double>(kGuardBand) * kSubPixelOne;
  return roundToInt(std::clamp(coordinate * kSubPixelOne, -limit, limit));
}
// The first pixel centre at or after a snapped coordinate, and the last at or before it.
inline int32_t ceilPixel(int32_t fixed) { return (fixed + kSubPixelOne - 1) >> kSubPixelBits; }
inline int32_t floorPixel(int32_t fixed) { return fixed >> kSubPixelBits; }

// An attribute as a plane over the pixel grid, evaluated at offsets from the
// triangle's reference pixel. The order of the float operations is part of the
// contract: every path evaluates (c + dy * fy) + dx * fx, nothing else.
struct Plane {
  float c = 0.0f, dx = 0.0f, dy = 0.0f;
  float at(float fx, float fy) const { return (c + dy * fy) + dx * fx; }
};

struct Triangle {
  // Snapped positions in 1/256 pixel, ordered so that the area is positive
  // (clockwise on screen): inside is where every edge function is positive.
  int32_t x[3], y[3];
  bool topLeft[3];  // edge i runs from vertex i to vertex (i + 1) % 3
  // Pixels whose centres may be covered (inclusive), before any clipping.
  int32_t minX, minY, maxX, maxY;
  int32_t refX, refY;  // the pixel the planes are relative to
  // Texture coordinates and colours divide by the q plane (rhw). Off when the
  // draw turns perspective off or all three rhw are equal, where it would change
  // nothing but rounding.
  bool perspective;
  bool diffuseConstant, specularConstant;  // flat shading or three equal colours
  uint32_t diffuse, specular;               // ARGB of the first vertex: the colour, when constant
  Plane z, q, u, v;                         // u, v times rhw when perspective
  Plane diffusePlane[4], specularPlane[4];  // a, r, g, b in 0..255, times rhw when perspective
};

// Clipping a triangle to the guard band gives a polygon of at most 7 vertices.
constexpr int kMaxTrianglesPerInput = 5;

// Sets up one input triangle (v[0] is its first vertex, which flat shading
// follows). Returns how many triangles to fill (0: culled, degenerate, off the
// guard band or not a number). `specularPlanes` false: nothing reads the
// specular colour, so its planes are left out.
int setupTriangle(const State& state, const Vertex* const v[3], bool specularPlanes,
                  Triangle out[kMaxTrianglesPerInput]);

// The vertex indices of the draw's triangles, in draw order; triangles naming a
// vertex beyond the buffer are skipped.
template <typename Visit>
void forEachInputTriangle(const Draw& draw, Visit&& visit) {
  if (draw.vertices == nullptr) return;
  uint32_t count = draw.indices != nullptr ? draw.indexCount : draw.vertexCount;
  auto index = [&](uint32_t k) -> uint32_t { return draw.indices != nullptr ? draw.indices[k] : k; };
  auto emit = [&](uint32_t a, uint32_t b, uint32_t c) {
    uint32_t ia = index(a), ib = index(b), ic = index(c);
    if (ia >= draw.vertexCount || ib >= draw.vertexCount || ic >= draw.vertexCount) return;
    const Vertex* v[3] = {&draw.vertices[ia], &draw.vertices[ib], &draw.vertices[ic]};
    visit(v);
  };
  switch (draw.primitive) {
    case Primitive::TriangleList:
      for (uint32_t i = 0; i + 3 <= count; i += 3) emit(i, i + 1, i + 2);
      break;
    case Primitive::TriangleStrip:
      // Every second triangle swaps its last two vertices to keep the winding; the
      // first vertex (the flat-shading one) is always the oldest.
      for (uint32_t i = 0; i + 3 <= count; ++i) {
        if (i % 2 == 0) emit(i, i + 1, i + 2);
        else emit(i, i + 2, i + 1);
      }
      break;
    case Primitive::TriangleFan:
      // Starting each fan triangle at its own outer vertex gives flat shading a
      // different colour per triangle, as the centre vertex would not.
      for (uint32_t i = 0; i + 3 <= count; ++i) emit(i + 1, i + 2, 0);
      break;
  }
}

// Whether pixel (px, py) is covered: the plain per-pixel statement of the fill
// rule, used by the reference path and the tests.
bool coversPixel(const Triangle& t, int32_t px, int32_t py);

}  // namespace raster
