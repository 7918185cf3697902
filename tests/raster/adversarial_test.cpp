// Vertices, indices and surfaces that mean nothing sensible: nothing crashes,
// nothing is written outside the viewport and the surface (fenced memory around
// and between the rows says so, and the sanitizer build watches every access),
// and all three paths still agree.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "raster_test_support.h"

using namespace rastertest;
using raster::Format;
using raster::Mode;
using raster::Vertex;

namespace {

// Feeds senseless vertices, indices and surfaces to the rasterizer and checks which bytes changed.
// The first three tests pass a drawing function to expectSafeAndAgreed, which runs it once per
// mode on a fresh FencedTarget, flushes, looks for changes outside the viewport, and compares the
// whole colour and depth memory with what Mode::Reference left. The drawing function must
// therefore issue identical calls on each run. The last two tests build their own surfaces,
// because they need broken descriptions or a negative pitch, and check the pixels directly.
constexpr uint8_t kFence = 0xA5;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A target whose rows are padded and whose memory has fences before and after;
// the viewport leaves a border of the surface untouched too.
struct FencedTarget {
  static constexpr int kWidth = 37, kHeight = 29, kPad = 12, kGuard = 64;
  std::vector<uint8_t> colour, depth;
  raster::Surface colourSurface{}, depthSurface{};
  // This gives 30 x 24 pixels at (3, 2) of a 37 x 29 surface, so the border is 3 columns left, 4
  // right, 2 rows above and 3 below.
  raster::Viewport viewport{3, 2, kWidth - 7, kHeight - 5, 0, 1};

  explicit FencedTarget(Format colourFormat = Format::X8R8G8B8, Format depthFormat = Format::Z16) {
    make(colour, colourSurface, colourFormat);
    make(depth, depthSurface, depthFormat);
  }
  // The vector must not be resized after this, since s.bits points into it. For X8R8G8B8 the pitch
  // is 37 * 4 + 12 = 160 and the block is 2 * 64 + 160 * 29 = 4768 bytes.
  static void make(std::vector<uint8_t>& memory, raster::Surface& s, Format f) {
    int pitch = kWidth * raster::bytesPerPixel(f) + kPad;
    memory.assign(static_cast<size_t>(2 * kGuard + pitch * kHeight), kFence);
    s = raster::Surface{memory.data() + kGuard, pitch, kWidth, kHeight, f};
    // Just the 37 pixels of each row are zeroed; the 12 padding bytes keep the fence value, so a
    // write past the end of a row shows.
    for (int y = 0; y < kHeight; ++y) std::memset(s.bits + y * pitch, 0, static_cast<size_t>(kWidth * raster::bytesPerPixel(f)));
  }
  // Everything outside the viewport's pixels still holds what it held.
  int damageOutsideViewport(const std::vector<uint8_t>& memory, const raster::Surface& s) const {
    int bpp = raster::bytesPerPixel(s.format);
    int damaged = 0;
    for (size_t i = 0; i < memory.size(); ++i) {
      // Signed, so that the 64 bytes of the front fence get negative offsets instead of wrapping
      // to huge ones.
      intptr_t offset = static_cast<intptr_t>(i) - kGuard;
      bool inSurface = offset >= 0 && offset < static_cast<intptr_t>(s.pitch) * kHeight;
      int y = inSurface ? static_cast<int>(offset / s.pitch) : -1;
      int x = inSurface ? static_cast<int>(offset % s.pitch) / bpp : -1;
      bool inRow = inSurface && offset % s.pitch < kWidth * bpp;
      // With Z16 the pitch is 86, so byte 242 has offset 178, which is row 2 and column 6 / 2 = 3:
      // the first viewport pixel, free to change.
      bool inViewport = inRow && x >= viewport.x && x < viewport.x + viewport.width && y >= viewport.y &&
                        y < viewport.y + viewport.height;
      if (inViewport) continue;
      uint8_t expected = inRow ? 0 : kFence;
      damaged += memory[i] != expected;
    }
    return damaged;
  }
};

// Takes four numbers from rnd on each call, so equal seeds give equal states. Culling is off to
// let both windings through. One plus One blending, when enabled, can make a pixel drawn twice
// differ from one drawn once, until a channel saturates.
raster::State anyState(std::mt19937& rnd) {
  raster::State s;
  s.cull = raster::Cull::None;
  s.zEnable = rnd() % 2 == 0;
  s.alphaBlend = rnd() % 2 == 0;
  s.srcBlend = raster::Blend::One;
  s.destBlend = raster::Blend::One;
  s.stage[0].colorOp = raster::TexOp::Modulate;
  s.stage[0].colorArg1 = raster::ArgTexture;
  s.stage[0].colorArg2 = raster::ArgDiffuse;
  s.stage[0].alphaOp = raster::TexOp::Modulate;
  s.stage[0].alphaArg1 = raster::ArgTexture;
  s.stage[0].alphaArg2 = raster::ArgDiffuse;
  s.stage[0].magFilter = s.stage[0].minFilter = rnd() % 2 == 0 ? raster::Filter::Point : raster::Filter::Linear;
  s.shade = rnd() % 4 == 0 ? raster::Shade::Flat : raster::Shade::Gouraud;
  s.dither = true;
  return s;
}

// One call in four picks a listed special and one in four reinterprets 32 random bits, which may
// be a NaN, an infinity or a denormal. The other half fall between -60 and 100, around the small
// surface, so that triangles also reach real pixels.
float nastyFloat(std::mt19937& rnd) {
  const float specials[] = {kNan, kInf, -kInf, 1e30f, -1e30f, 1e9f, -1e9f, 65536.0f, -65536.0f, 0.0f, -0.0f,
                            1e-30f, 16384.0f, -16384.5f, 3.5f, 20.25f};
  switch (rnd() % 4) {
    case 0: return specials[rnd() % (sizeof specials / sizeof specials[0])];
    case 1: {
      uint32_t bits = static_cast<uint32_t>(rnd());
      float f;
      std::memcpy(&f, &bits, 4);
      return f;
    }
    default: return std::uniform_real_distribution<float>(-60.0f, 100.0f)(rnd);
  }
}

// Runs `draws` on every path and checks fences and agreement.
void expectSafeAndAgreed(const std::function<void(raster::Rasterizer&, FencedTarget&)>& draws,
                         Format colourFormat = Format::X8R8G8B8, Format depthFormat = Format::Z16) {
  FencedTarget reference(colourFormat, depthFormat);
  for (Mode mode : kAllModes) {
    FencedTarget t(colourFormat, depthFormat);
    raster::Rasterizer r(mode);
    r.setTarget(t.colourSurface, t.depthSurface);
    r.setViewport(t.viewport);
    draws(r, t);
    // The target's memory is inspected after the flush, not before, so that the draws are finished
    // by then.
    r.flush();
    EXPECT_EQ(t.damageOutsideViewport(t.colour, t.colourSurface), 0) << modeName(mode);
    EXPECT_EQ(t.damageOutsideViewport(t.depth, t.depthSurface), 0) << modeName(mode);
    // Mode::Reference has to come first in kAllModes, or the modes before it would be compared
    // with an untouched target.
    if (mode == Mode::Reference) {
      // The copied surfaces still point into t's memory, which is gone after this pass, so later
      // passes may use just the two vectors of reference.
      reference = t;
      continue;
    }
    EXPECT_EQ(t.colour, reference.colour) << modeName(mode);
    EXPECT_EQ(t.depth, reference.depth) << modeName(mode);
  }
}

TEST(Adversarial, GarbageVerticesStayInsideTheViewport) {
  OwnedSurface texture(16, 16, Format::A4R4G4B4);
  for (size_t i = 0; i < texture.memory.size(); ++i) texture.memory[i] = static_cast<uint8_t>(i * 37);
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    expectSafeAndAgreed([&](raster::Rasterizer& r, FencedTarget&) {
      // Seeded inside the function because it runs once per mode: a generator shared between the
      // runs would hand each mode different draws.
      std::mt19937 rnd(seed);
      for (int d = 0; d < 4; ++d) {
        std::vector<Vertex> v(30);
        for (Vertex& x : v) {
          // The braces fix a left-to-right order for the rnd calls, which function arguments in
          // parentheses would not.
          x = Vertex{nastyFloat(rnd), nastyFloat(rnd), nastyFloat(rnd), nastyFloat(rnd), static_cast<uint32_t>(rnd()),
                     static_cast<uint32_t>(rnd()), nastyFloat(rnd), nastyFloat(rnd)};
        }
        std::vector<uint16_t> indices(40);
        for (uint16_t& i : indices) i = static_cast<uint16_t>(rnd() % 40);  // a quarter of them out of range
        raster::Draw draw;
        draw.primitive = static_cast<raster::Primitive>(rnd() % 3);
        draw.vertices = v.data();
        draw.vertexCount = static_cast<uint32_t>(v.size());
        if (rnd() % 2 == 0) {
          draw.indices = indices.data();
          // Gives 40, 39 or 38 indices. As a triangle list only 39 divides by three; the other
          // counts leave an incomplete triangle at the end.
          draw.indexCount = static_cast<uint32_t>(indices.size() - rnd() % 3);
        }
        const raster::Surface* textures[2] = {&texture.surface, nullptr};
        r.draw(anyState(rnd), textures, draw);
      }
    });
  }
}

TEST(Adversarial, HugeTrianglesAreClippedNotLost) {
  // Two triangles far beyond the guard band covering everything: the whole
  // viewport is drawn once, and nothing else.
  expectSafeAndAgreed([](raster::Rasterizer& r, FencedTarget& t) {
    raster::State s = coverageCountingState();
    // The shared diagonal is x + y = 2e7, far from the viewport, so the first triangle alone
    // covers it and the second must add nothing there.
    std::vector<Vertex> v = {vertex(-1e7f, -1e7f, 0x01010101u), vertex(3e7f, -1e7f, 0x01010101u),
                             vertex(-1e7f, 3e7f, 0x01010101u), vertex(3e7f, -1e7f, 0x01010101u),
                             vertex(3e7f, 3e7f, 0x01010101u), vertex(-1e7f, 3e7f, 0x01010101u)};
    const raster::Surface* none[2] = {nullptr, nullptr};
    r.draw(s, none, listOf(v));
    // The pixels are read here, before expectSafeAndAgreed does its own flush.
    r.flush();
    const raster::Viewport& vp = t.viewport;
    int wrong = 0;
    for (int y = vp.y; y < vp.y + vp.height; ++y)
      for (int x = vp.x; x < vp.x + vp.width; ++x) wrong += t.colourSurface.bits[y * t.colourSurface.pitch + x * 4] != 1;
    EXPECT_EQ(wrong, 0);
  });
}

TEST(Adversarial, SpecialValuesAndEmptyDraws) {
  expectSafeAndAgreed([](raster::Rasterizer& r, FencedTarget&) {
    raster::State s = flatColourState();
    s.zEnable = true;
    const raster::Surface* none[2] = {nullptr, nullptr};
    std::vector<std::vector<Vertex>> cases = {
        {vertex(kNan, 1, 0xFFFFFFFFu), vertex(10, 1, 0xFFFFFFFFu), vertex(1, 10, 0xFFFFFFFFu)},
        {vertex(kInf, 1, 0xFFFFFFFFu), vertex(-kInf, 1, 0xFFFFFFFFu), vertex(1, 10, 0xFFFFFFFFu)},
        // rhw 0 and negative with perspective on; z outside [0, 1] and NaN.
        {vertex(4, 4, 0xFF00FF00u, 0, 0, 0.5f, 0.0f), vertex(30, 4, 0xFF0000FFu, 1, 0, 2.0f, -1.0f),
         vertex(4, 25, 0xFFFF0000u, 0, 1, kNan, 1.0f)},
        // inverted (counter-clockwise) and zero-area triangles
        {vertex(5, 5, 0xFFFFFFFFu), vertex(5, 20, 0xFFFFFFFFu), vertex(20, 5, 0xFFFFFFFFu)},
        {vertex(5, 5, 0xFFFFFFFFu), vertex(10, 10, 0xFFFFFFFFu), vertex(15, 15, 0xFFFFFFFFu)},
    };
    for (const auto& v : cases) r.draw(s, none, listOf(v));
    raster::Draw empty;
    r.draw(s, none, empty);  // no vertices at all
    std::vector<Vertex> two = {vertex(1, 1), vertex(9, 9)};
    r.draw(s, none, listOf(two));  // fewer than a triangle
    // A strip of n vertices has n - 2 triangles, so two vertices are the edge case that gives
    // none.
    raster::Draw strip = listOf(two);
    strip.primitive = raster::Primitive::TriangleStrip;
    r.draw(s, none, strip);
    // The draw has three vertices, so 7 and 65535 are out of range: each of the two triangles
    // mixes valid indices with one bad one.
    const uint16_t beyond[] = {0, 1, 7, 65535, 2, 1};
    raster::Draw indexed = listOf(cases[3]);
    indexed.indices = beyond;
    indexed.indexCount = 6;
    r.draw(s, none, indexed);
  });
}

TEST(Adversarial, SurfacesThatCannotBeUsedDrawNothing) {
  std::vector<raster::Vertex> v = quad(0, 0, 4, 4, 0xFFFFFFFFu);
  std::vector<uint8_t> memory(64, 0);
  // Apart from its one flaw each entry would fit, as the buffer holds 4 rows of 16 bytes. The Z16
  // entry needs just 8 bytes a row, so its format alone rules it out.
  const raster::Surface bad[] = {
      {nullptr, 16, 4, 4, Format::X8R8G8B8},      // no memory
      {memory.data(), 8, 4, 4, Format::X8R8G8B8},  // pitch shorter than a row
      {memory.data(), 16, 0, 4, Format::X8R8G8B8},  // no width
      {memory.data(), 16, 4, 4, Format::Z16},       // a depth format as colour
      {memory.data(), 16, 4, 4, Format::Unknown},
  };
  for (Mode mode : kAllModes) {
    for (const raster::Surface& s : bad) {
      raster::Rasterizer r(mode);
      r.setTarget(s, raster::Surface{});
      const raster::Surface* textures[2] = {&s, &s};
      r.draw(flatColourState(), textures, listOf(v));
      // The white quad and this clear to 0xFFFFFFFF would both leave non-zero bytes in memory if
      // either got through.
      r.clear(nullptr, 0, raster::ClearTarget | raster::ClearZ, 0xFFFFFFFFu, 0.0f, 0);
      r.flush();
      EXPECT_EQ(memory, std::vector<uint8_t>(64, 0)) << modeName(mode);
    }
  }
}

TEST(Adversarial, BottomUpTargetAndSmallerDepthBuffer) {
  // A negative pitch (rows stored bottom-up) and a depth buffer smaller than the
  // target: drawing stays inside both.
  for (Mode mode : kAllModes) {
    OwnedSurface colour(8, 8, Format::X8R8G8B8), depth(5, 6, Format::Z16);
    raster::Surface flipped = colour.surface;
    // The view starts at the last stored row and the negative pitch walks back to the first, so
    // view row y is stored row 7 - y.
    flipped.bits = colour.memory.data() + 7 * colour.surface.pitch;
    flipped.pitch = -colour.surface.pitch;
    raster::Rasterizer r(mode);
    r.setTarget(flipped, depth.surface);
    r.clear(nullptr, 0, raster::ClearZ, 0, 1.0f, 0);
    raster::State s = flatColourState();
    s.zEnable = true;
    const raster::Surface* none[2] = {nullptr, nullptr};
    r.draw(s, none, listOf(quad(-10, -10, 20, 20, 0xFF102030u)));
    r.flush();
    int drawn = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) drawn += colour.pixel32(x, y) == 0xFF102030u;
    // The 5 x 6 depth buffer limits drawing to view columns 0 to 4 and view rows 0 to 5, which are
    // stored rows 7 down to 2.
    EXPECT_EQ(drawn, 5 * 6) << modeName(mode);
    EXPECT_EQ(colour.pixel32(0, 7), 0xFF102030u) << modeName(mode);  // row 0 of the flipped view
  }
}

}  // namespace
