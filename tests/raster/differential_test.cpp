// The fast path, on one thread and binned over all cores, against the reference
// path on seeded random scenes: every byte of the target and the depth buffer
// must agree (the fast path takes no shortcut that changes a pixel).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "random_scene.h"
#include "tile_queue.h"

using namespace rastertest;

namespace {

struct Variant {
  raster::Mode mode;
  raster::VectorLevel level;
  int workers;
  const char* name;
};

// The parallel path on two and three workers whatever the machine has: bands
// dealt out in pairs and in threes.
const Variant kVariants[] = {
    {raster::Mode::Fast, raster::VectorLevel::Portable, 0, "Fast/portable"},
    {raster::Mode::Fast, raster::VectorLevel::Sse2, 0, "Fast/SSE2"},
    {raster::Mode::Fast, raster::VectorLevel::Avx2, 0, "Fast/AVX2"},
    {raster::Mode::FastParallel, raster::VectorLevel::Avx2, 2, "FastParallel/2 workers"},
    {raster::Mode::FastParallel, raster::VectorLevel::Avx2, 3, "FastParallel/3 workers"},
};

std::string firstDifference(const OwnedSurface& expected, const OwnedSurface& actual) {
  const raster::Surface& s = expected.surface;
  int bpp = raster::bytesPerPixel(s.format);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      size_t at = static_cast<size_t>(y) * static_cast<size_t>(s.pitch) + static_cast<size_t>(x * bpp);
      if (std::memcmp(&expected.memory[at], &actual.memory[at], static_cast<size_t>(bpp)) != 0) {
        uint32_t e = 0, a = 0;
        std::memcpy(&e, &expected.memory[at], static_cast<size_t>(bpp));
        std::memcpy(&a, &actual.memory[at], static_cast<size_t>(bpp));
        char text[128];
        std::snprintf(text, sizeof text, "pixel (%d, %d): reference %08X, fast %08X", x, y, e, a);
        return text;
      }
    }
  }
  return "padding bytes differ";
}

void expectSameAsReference(uint32_t seed, const SceneShape& shape) {
  RandomScene expected = makeRandomScene(seed, shape);
  raster::Rasterizer reference(raster::Mode::Reference);
  renderScene(expected, reference);
  for (const Variant& v : kVariants) {
    RandomScene actual = makeRandomScene(seed, shape);
    raster::Rasterizer fast(v.mode, v.workers);
    fast.limitVectorLevel(v.level);
    renderScene(actual, fast);
    ASSERT_EQ(expected.target.memory, actual.target.memory)
        << v.name << ", seed " << seed << ": colour " << firstDifference(expected.target, actual.target);
    ASSERT_EQ(expected.depth.memory, actual.depth.memory)
        << v.name << ", seed " << seed << ": depth " << firstDifference(expected.depth, actual.depth);
  }
}

}  // namespace

TEST(Differential, AnyStateAnyFormat) {
  SceneShape shape;
  for (uint32_t seed = 1; seed <= 200; ++seed) expectSameAsReference(seed, shape);
}

TEST(Differential, TheDemoDrawsOnLargerTargets) {
  SceneShape shape;
  // Over four bands of the parallel path.
  shape.width = 171;
  shape.height = 213;
  shape.favourKernels = true;
  shape.trianglesPerDraw = 16;
  for (uint32_t seed = 1000; seed < 1120; ++seed) expectSameAsReference(seed, shape);
}

TEST(Differential, TheDemoDrawsOnSixteenBitTargets) {
  // A 16-bit display mode: the same draws narrowed to 5-6-5 and X-5-5-5, dithered
  // and rounded to nearest, blended over what the target holds.
  SceneShape shape;
  shape.width = 171;
  shape.height = 213;
  shape.favourKernels = true;
  shape.sixteenBitTarget = true;
  shape.trianglesPerDraw = 16;
  for (uint32_t seed = 3000; seed < 3080; ++seed) expectSameAsReference(seed, shape);
}

TEST(Differential, DrawsLongerThanTheTiledQueueRunInPieces) {
  // More triangles than the tiled path queues before it runs (65536), in one
  // draw, after a clear: the order must hold across the pieces, and with culling
  // a piece of a strip that starts at an odd triangle keeps its winding. The
  // indexed draw names a few vertices beyond the buffer.
  std::vector<raster::Vertex> v;
  for (int i = 0; i < 70002; ++i) {
    float x = static_cast<float>((i * 7) % 61) + 0.25f * static_cast<float>(i % 3);
    float y = static_cast<float>((i * 13) % 47) + (i % 2 == 0 ? 0.0f : 2.5f);
    v.push_back(vertex(x, y, 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8), 0, 0,
                       static_cast<float>(i % 100) / 100.0f));
  }
  std::vector<uint16_t> indices;
  for (uint32_t i = 0; i < 69001; ++i) indices.push_back(static_cast<uint16_t>(i % 997 == 5 ? 65535 : (i * 7) % 65000));
  for (raster::Cull cull : {raster::Cull::None, raster::Cull::CCW, raster::Cull::CW}) {
    raster::State s = flatColourState();
    s.zEnable = true;
    s.zFunc = raster::Cmp::LessEqual;
    s.cull = cull;
    raster::Draw strip = listOf(v);
    strip.primitive = raster::Primitive::TriangleStrip;
    raster::Draw indexed = strip;
    indexed.vertexCount = 65000;
    indexed.indices = indices.data();
    indexed.indexCount = static_cast<uint32_t>(indices.size());
    std::vector<uint8_t> results[2];
    int k = 0;
    for (raster::Mode mode : {raster::Mode::Reference, raster::Mode::FastParallel}) {
      OwnedSurface target(64, 48, raster::Format::X8R8G8B8), depth(64, 48, raster::Format::Z16);
      raster::Rasterizer r(mode);
      r.setTarget(target.surface, depth.surface);
      r.clear(nullptr, 0, raster::ClearTarget | raster::ClearZ, 0xFF204060u, 1.0f, 0);
      const raster::Surface* none[2] = {nullptr, nullptr};
      r.draw(s, none, strip);
      r.clear(nullptr, 0, raster::ClearZ, 0, 1.0f, 0);
      r.draw(s, none, indexed);
      r.flush();
      results[k++] = target.memory;
    }
    EXPECT_EQ(results[0], results[1]) << "cull " << static_cast<int>(cull);
  }
}

TEST(Differential, TrianglesAndClearsAcrossBandEdges) {
  // The parallel path deals the target out in bands of rows. Triangles with
  // edges and vertices a hair either side of the band edges (snapping moves them
  // by up to half a 1/256 step), slivers one row high, a triangle spanning all the
  // bands and clears that start and end inside bands must come out as on one
  // thread, with two workers and with three.
  std::vector<raster::Vertex> v;
  const float offsets[] = {-0.5f, -1.0f / 256, -1.0f / 512, -0.001f, 0.0f, 0.001f, 1.0f / 512, 1.0f / 256, 0.5f};
  uint32_t colour = 0xFF102030u;
  int k = 0;
  static_assert(3 * raster::TileBatch::kBandRows + 8 < 250, "the band edges must lie inside the target");
  const float rows = static_cast<float>(raster::TileBatch::kBandRows);
  for (float edge : {rows - 1, rows, 2 * rows - 1, 2 * rows, 3 * rows - 1, 3 * rows}) {
    for (float d : offsets) {
      float x = static_cast<float>(2 + (k % 9) * 4);
      colour = colour * 1664525u + 1013904223u;
      // Flat top on the edge, then flat bottom on it, then a one-row sliver.
      for (const raster::Vertex& p : {vertex(x, edge + d, colour), vertex(x + 9.5f, edge + d, colour),
                                      vertex(x + 3.0f, edge + d + 5.25f, colour), vertex(x + 20.0f, edge + d - 4.75f, colour),
                                      vertex(x + 27.5f, edge + d, colour), vertex(x + 21.0f, edge + d, colour),
                                      vertex(x + 1.0f, edge + d - 0.5f, colour), vertex(x + 30.0f, edge + d + 0.25f, colour),
                                      vertex(x + 2.0f, edge + d + 0.75f, colour)}) {
        v.push_back(p);
      }
      ++k;
    }
  }
  for (const raster::Vertex& p : {vertex(1.5f, -3.0f, 0x80FFFFFFu), vertex(40.25f, 250.0f, 0x80FFFFFFu),
                                  vertex(3.0f, 251.0f, 0x8000FF00u)}) {
    v.push_back(p);
  }
  raster::State s = flatColourState();
  s.alphaBlend = true;  // an overlap or a second pass over a pixel would show
  s.srcBlend = raster::Blend::SrcAlpha;
  s.destBlend = raster::Blend::InvSrcAlpha;
  const raster::Rect clears[] = {{3, 60, 30, 70}, {0, 127, 45, 129}, {5, 100, 6, 200}};
  auto render = [&](raster::Mode mode, int workers) {
    OwnedSurface target(45, 250, raster::Format::X8R8G8B8);
    raster::Rasterizer r(mode, workers);
    r.setTarget(target.surface, raster::Surface{});
    r.clear(nullptr, 0, raster::ClearTarget, 0xFF000000u, 1.0f, 0);
    const raster::Surface* none[2] = {nullptr, nullptr};
    r.draw(s, none, listOf(v));
    r.clear(clears, 3, raster::ClearTarget, 0xFF808080u, 1.0f, 0);
    r.draw(s, none, listOf(v));
    r.flush();
    return target;
  };
  OwnedSurface expected = render(raster::Mode::Reference, 0);
  for (int workers : {1, 2, 3}) {
    OwnedSurface actual = render(raster::Mode::FastParallel, workers);
    EXPECT_EQ(expected.memory, actual.memory) << workers << " workers: " << firstDifference(expected, actual);
  }
}
