// The fast path, on one thread and binned over all cores, against the reference
// path on seeded random scenes: every byte of the target and the depth buffer
// must agree (the fast path takes no shortcut that changes a pixel).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "random_scene.h"

using namespace rastertest;

namespace {

struct Variant {
  raster::Mode mode;
  raster::VectorLevel level;
  const char* name;
};

const Variant kVariants[] = {
    {raster::Mode::Fast, raster::VectorLevel::Portable, "Fast/portable"},
    {raster::Mode::Fast, raster::VectorLevel::Sse2, "Fast/SSE2"},
    {raster::Mode::Fast, raster::VectorLevel::Avx2, "Fast/AVX2"},
    {raster::Mode::FastParallel, raster::VectorLevel::Avx2, "FastParallel"},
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
    raster::Rasterizer fast(v.mode);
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
  // Over two rows and two columns of tiles.
  shape.width = 171;
  shape.height = 97;
  shape.favourKernels = true;
  shape.trianglesPerDraw = 16;
  for (uint32_t seed = 1000; seed < 1120; ++seed) expectSameAsReference(seed, shape);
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
