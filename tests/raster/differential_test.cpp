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
  for (uint32_t seed = 1; seed <= 300; ++seed) expectSameAsReference(seed, shape);
}

TEST(Differential, TheDemoDrawsOnLargerTargets) {
  SceneShape shape;
  shape.width = 203;
  shape.height = 131;
  shape.favourKernels = true;
  shape.trianglesPerDraw = 20;
  for (uint32_t seed = 1000; seed < 1300; ++seed) expectSameAsReference(seed, shape);
}
