// 8-bit colour arithmetic: products rounded (a * b / 255 to nearest, not >> 8),
// the texture stage operations and arguments, specular, alpha test, every blend
// factor, flat and Gouraud colour, and ordered dithering into 16-bit targets.
#include <gtest/gtest.h>

#include <array>

#include "colour_math.h"
#include "raster_test_support.h"

using namespace rastertest;
using raster::Format;
using raster::Mode;

namespace {

// Checks the rasterizer's 8-bit colour results against values worked out here in plain integer
// arithmetic. Adding 127 before dividing by 255 rounds to the nearest value; as 255 is odd, no
// product falls halfway. This reference product first checks raster::mul255 over the full range,
// and then the stage and blend tests build their expected pixels from it. stage0 prepares a state,
// and PixelArithmetic::shade draws a single pixel with it and reads it back. The suite is
// instantiated at the end with kAllModes, so each path must give the same exact results.
uint32_t exactProduct(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }

// Applies f to the four bytes at shifts 0, 8, 16 and 24, alpha included. The result is masked, not
// clamped, so f must saturate by itself: a plain sum of 200 and 200 would come out as 400 & 255 =
// 144.
uint32_t perChannel(uint32_t x, uint32_t y, uint32_t (*f)(uint32_t, uint32_t)) {
  uint32_t out = 0;
  for (int s = 0; s < 32; s += 8) out |= (f((x >> s) & 255, (y >> s) & 255) & 255) << s;
  return out;
}

TEST(ColourArithmetic, ProductIsRoundedForEveryPair) {
  // Mismatches among the 65536 pairs are counted, so a broken product gives one failure and not
  // thousands.
  int wrong = 0;
  for (uint32_t a = 0; a < 256; ++a)
    for (uint32_t b = 0; b < 256; ++b) wrong += raster::mul255(a, b) != exactProduct(a, b);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(raster::mul255(128, 128), 64u);  // 64.25; >> 8 would give 64 too, but
  EXPECT_EQ(raster::mul255(255, 255), 255u);  // >> 8 gives 254 here
  EXPECT_EQ(raster::mul255(200, 200), 157u);  // 156.86; >> 8 gives 156
}

class PixelArithmetic : public testing::TestWithParam<Mode> {
 protected:
  // Draws one pixel at (1, 1) of a 3 x 3 A8R8G8B8 target filled with `dst`, from
  // a 1 x 1 texture holding `texel`, and returns the result.
  uint32_t shade(const raster::State& s, uint32_t diffuse, uint32_t texel, uint32_t dst = 0,
                 uint32_t specular = 0) {
    // The target has an alpha channel, so callers can check the resulting alpha along with the
    // colour.
    OwnedSurface texture(1, 1, Format::A8R8G8B8), target(3, 3, Format::A8R8G8B8);
    texture.setPixel32(0, 0, texel);
    target.fill32(dst);
    // Pixel centres lie on whole coordinates; the half-pixel offsets put the quad around the
    // centre of (1, 1) instead of having an edge run through it.
    std::vector<raster::Vertex> v = quad(0.5f, 0.5f, 1.5f, 1.5f, diffuse);
    // The same specular on each vertex keeps it constant across the quad, so interpolation cannot
    // change the expected value.
    for (raster::Vertex& vx : v) vx.specular = specular;
    drawList(GetParam(), target, s, v, &texture.surface);
    return target.pixel32(1, 1);
  }
};

// By default the resulting alpha is the texel's, which the alpha test and blend tests rely on to
// choose the source alpha. The second alpha argument is fixed to diffuse, so SelectArg2 yields the
// diffuse alpha.
raster::State stage0(raster::TexOp op, uint8_t arg1, uint8_t arg2, raster::TexOp alphaOp = raster::TexOp::SelectArg1,
                     uint8_t alphaArg1 = raster::ArgTexture) {
  raster::State s;
  s.cull = raster::Cull::None;
  s.stage[0].colorOp = op;
  s.stage[0].colorArg1 = arg1;
  s.stage[0].colorArg2 = arg2;
  s.stage[0].alphaOp = alphaOp;
  s.stage[0].alphaArg1 = alphaArg1;
  s.stage[0].alphaArg2 = raster::ArgDiffuse;
  return s;
}

TEST_P(PixelArithmetic, StageOperationsRoundAndSaturate) {
  using raster::TexOp;
  const uint32_t tex = 0xF0C88040u, dif = 0x80C8FF90u;
  struct Case {
    TexOp op;
    uint32_t (*channel)(uint32_t, uint32_t);
  };
  // The 2X and 4X cases scale the product after it is rounded. Blue is 64 * 144 / 255 = 36.14, so
  // Modulate4X expects 4 * 36 = 144, where rounding last would give 145. Red is 157 and saturates
  // at 255 once doubled.
  const Case cases[] = {
      {TexOp::SelectArg1, [](uint32_t a, uint32_t) { return a; }},
      {TexOp::SelectArg2, [](uint32_t, uint32_t b) { return b; }},
      {TexOp::Modulate, [](uint32_t a, uint32_t b) { return exactProduct(a, b); }},
      {TexOp::Modulate2X, [](uint32_t a, uint32_t b) { return std::min(255u, 2 * exactProduct(a, b)); }},
      {TexOp::Modulate4X, [](uint32_t a, uint32_t b) { return std::min(255u, 4 * exactProduct(a, b)); }},
      {TexOp::Add, [](uint32_t a, uint32_t b) { return std::min(255u, a + b); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.op));
    uint32_t expected = perChannel(tex, dif, c.channel);
    // The operation is passed for both colour and alpha, so one perChannel call predicts the whole
    // pixel.
    EXPECT_EQ(shade(stage0(c.op, raster::ArgTexture, raster::ArgDiffuse, c.op, raster::ArgTexture), dif, tex), expected);
  }
}

TEST_P(PixelArithmetic, StageArgumentsAndModifiers) {
  using raster::TexOp;
  const uint32_t tex = 0x40C88010u, dif = 0x80336699u, spec = 0x11223344u, factor = 0x9955AA01u;
  raster::State s = stage0(TexOp::SelectArg1, raster::ArgTFactor, raster::ArgDiffuse);
  s.textureFactor = factor;
  // Alpha is masked off here and below because only the colour argument changes; alpha still comes
  // from the texture.
  EXPECT_EQ(shade(s, dif, tex) & 0xFFFFFF, factor & 0xFFFFFF);
  s.stage[0].colorArg1 = raster::ArgSpecular;
  EXPECT_EQ(shade(s, dif, tex, 0, spec) & 0xFFFFFF, spec & 0xFFFFFF);
  s.stage[0].colorArg1 = raster::ArgTexture | raster::ArgComplement;
  EXPECT_EQ(shade(s, dif, tex) & 0xFFFFFF, ~tex & 0xFFFFFF);
  s.stage[0].colorArg1 = raster::ArgTexture | raster::ArgAlphaReplicate;
  EXPECT_EQ(shade(s, dif, tex) & 0xFFFFFF, 0x404040u);
  // The diffuse alpha 0x80 is copied to the three channels and complemented: 255 - 128 = 127, or
  // 0x7F.
  s.stage[0].colorArg1 = raster::ArgDiffuse | raster::ArgAlphaReplicate | raster::ArgComplement;
  EXPECT_EQ(shade(s, dif, tex) & 0xFFFFFF, 0x7F7F7Fu);
  // Alpha takes its own operation; a disabled alpha operation keeps the diffuse alpha.
  s = stage0(TexOp::SelectArg1, raster::ArgTexture, raster::ArgDiffuse, TexOp::SelectArg2);
  EXPECT_EQ(shade(s, dif, tex), (dif & 0xFF000000u) | (tex & 0xFFFFFF));
  s.stage[0].alphaOp = TexOp::Disable;
  EXPECT_EQ(shade(s, dif, tex), (dif & 0xFF000000u) | (tex & 0xFFFFFF));
}

TEST_P(PixelArithmetic, SecondStageCurrentSpecularAndDisabledStages) {
  using raster::TexOp;
  const uint32_t tex = 0xFF808080u, dif = 0xFF4080C0u, spec = 0x00F02010u;
  // Stage 1 adds the specular colour to what stage 0 made.
  raster::State s = stage0(TexOp::Modulate, raster::ArgTexture, raster::ArgDiffuse);
  s.stage[1].colorOp = TexOp::Add;
  s.stage[1].colorArg1 = raster::ArgCurrent;
  s.stage[1].colorArg2 = raster::ArgSpecular;
  // The modulated colour is 0x204060. Adding the specular 0xF02010 gives 32 + 240 = 272 in red,
  // clamped to 255, so the expected colour is 0xFF6070.
  uint32_t modulated = perChannel(tex, dif, exactProduct);
  uint32_t added = perChannel(modulated, spec, [](uint32_t a, uint32_t b) { return std::min(255u, a + b); });
  EXPECT_EQ(shade(s, dif, tex, 0, spec) & 0xFFFFFF, added & 0xFFFFFF);
  // SPECULARENABLE adds specular colour after the stages, leaving alpha.
  s = stage0(TexOp::Modulate, raster::ArgTexture, raster::ArgDiffuse);
  s.specular = true;
  EXPECT_EQ(shade(s, dif, tex, 0, spec), (tex & 0xFF000000u) | (added & 0xFFFFFF));
  // Stage 0 disabled: the plain diffuse colour, whatever stage 1 says.
  s = stage0(TexOp::Disable, raster::ArgTexture, raster::ArgDiffuse);
  s.stage[1].colorOp = TexOp::SelectArg1;
  EXPECT_EQ(shade(s, dif, tex), dif);
  // No texture bound: the texture reads as opaque white.
  OwnedSurface target(3, 3, Format::A8R8G8B8);
  // Drawn without shade(), which always binds a texture. Modulating by white gives 255 * c / 255 =
  // c, so the diffuse colour must come back unchanged, alpha included.
  drawList(GetParam(), target, stage0(TexOp::Modulate, raster::ArgTexture, raster::ArgDiffuse, TexOp::Modulate),
           quad(0, 0, 3, 3, dif));
  EXPECT_EQ(target.pixel32(1, 1), dif);
}

TEST_P(PixelArithmetic, AlphaTestDiscardsBeforeBlendingAndDepth) {
  raster::State s = stage0(raster::TexOp::SelectArg1, raster::ArgTexture, raster::ArgDiffuse);
  s.alphaTest = true;
  s.alphaRef = 0x80;
  // Differs from each texel used below, so a discarded pixel can be told from a drawn one.
  const uint32_t dst = 0x12345678u;
  struct Case {
    raster::Cmp f;
    uint32_t alpha;
    bool drawn;
  };
  // Most cases use an alpha equal to the reference, where strict and inclusive comparisons part:
  // Greater rejects 0x80 and accepts 0x81, while GreaterEqual accepts 0x80.
  for (Case c : {Case{raster::Cmp::Greater, 0x80, false}, Case{raster::Cmp::Greater, 0x81, true},
                 Case{raster::Cmp::GreaterEqual, 0x80, true}, Case{raster::Cmp::Less, 0x80, false},
                 Case{raster::Cmp::Equal, 0x80, true}, Case{raster::Cmp::NotEqual, 0x80, false},
                 Case{raster::Cmp::Never, 0xFF, false}, Case{raster::Cmp::Always, 0x00, true}}) {
    s.alphaFunc = c.f;
    uint32_t texel = (c.alpha << 24) | 0xABCDEF;
    EXPECT_EQ(shade(s, 0xFFFFFFFFu, texel, dst), c.drawn ? texel : dst) << static_cast<int>(c.f) << " " << c.alpha;
  }
}

TEST_P(PixelArithmetic, EveryBlendFactor) {
  using raster::Blend;
  const uint32_t src = 0x60A0C020u, dst = 0xB0306090u;
  const uint32_t sa = src >> 24, da = dst >> 24;
  // The factor for channel c (shift s) of each blend, written out.
  auto factor = [&](Blend b, int s) -> uint32_t {
    uint32_t sc = (src >> s) & 255, dc = (dst >> s) & 255;
    switch (b) {
      case Blend::Zero: return 0;
      case Blend::One: return 255;
      case Blend::SrcColor: return sc;
      case Blend::InvSrcColor: return 255 - sc;
      case Blend::SrcAlpha: return sa;
      case Blend::InvSrcAlpha: return 255 - sa;
      case Blend::DestAlpha: return da;
      case Blend::InvDestAlpha: return 255 - da;
      case Blend::DestColor: return dc;
      case Blend::InvDestColor: return 255 - dc;
      // For colour this is min(96, 255 - 176) = 79, so the destination alpha sets the limit here;
      // for alpha the factor is one.
      case Blend::SrcAlphaSat: return s == 24 ? 255 : std::min(sa, 255 - da);
    }
    return 0;
  };
  raster::State s = stage0(raster::TexOp::SelectArg1, raster::ArgTexture, raster::ArgDiffuse);
  s.alphaBlend = true;
  // Covers the 121 pairs by casting 1 to 11 to Blend, so the enumerators must keep those values
  // and each needs a case in factor.
  for (int sb = 1; sb <= 11; ++sb) {
    for (int db = 1; db <= 11; ++db) {
      s.srcBlend = static_cast<Blend>(sb);
      s.destBlend = static_cast<Blend>(db);
      uint32_t expected = 0;
      for (int sh = 0; sh < 32; sh += 8) {
        // Each product is rounded before the sum is clamped. With SrcAlpha and InvSrcAlpha, red is
        // 160 * 96 / 255 = 60 plus 48 * 159 / 255 = 30, giving 90.
        uint32_t v = exactProduct((src >> sh) & 255, factor(s.srcBlend, sh)) +
                     exactProduct((dst >> sh) & 255, factor(s.destBlend, sh));
        expected |= std::min(v, 255u) << sh;
      }
      ASSERT_EQ(shade(s, 0xFFFFFFFFu, src, dst), expected) << "src " << sb << ", dest " << db;
    }
  }
}

TEST_P(PixelArithmetic, FlatShadingTakesEachTrianglesFirstVertexGouraudInterpolates) {
  OwnedSurface target(8, 4, Format::X8R8G8B8);
  raster::State s = flatColourState();
  s.shade = raster::Shade::Flat;
  // A strip of two triangles: the second one's first vertex is vertex 1.
  std::vector<raster::Vertex> v = {vertex(0, 0, 0xFF0000FFu), vertex(8, 0, 0xFF00FF00u), vertex(0, 4, 0xFFFF0000u),
                                   vertex(8, 4, 0xFFFFFFFFu)};
  raster::Rasterizer r(GetParam());
  r.setTarget(target.surface, raster::Surface{});
  raster::Draw d;
  d.primitive = raster::Primitive::TriangleStrip;
  d.vertices = v.data();
  d.vertexCount = 4;
  const raster::Surface* none[2] = {nullptr, nullptr};
  r.draw(s, none, d);
  r.flush();
  // The triangles meet on the line from (8, 0) to (0, 4). Pixel (1, 1) lies on the first one's
  // side and (6, 3) on the second's, well away from the shared edge.
  EXPECT_EQ(target.pixel32(1, 1), 0xFF0000FFu);
  EXPECT_EQ(target.pixel32(6, 3), 0xFF00FF00u);

  // Gouraud: blue runs 0, 10, 20, ... across a triangle whose colour grows by 10
  // per pixel, exact at every pixel centre.
  OwnedSurface ramp(12, 2, Format::X8R8G8B8);
  // Blue reaches 0x78 = 120 over 12 pixels. Column 3 must read 30, not 35, as its centre is at x =
  // 3. Row 0 lies on the top edge, which has to count as inside.
  drawList(GetParam(), ramp, flatColourState(),
           {vertex(0, 0, 0xFF000000u), vertex(12, 0, 0xFF000078u), vertex(0, 12, 0xFF000000u)});
  for (int x = 0; x < 11; ++x) EXPECT_EQ(ramp.pixel32(x, 0), 0xFF000000u | static_cast<uint32_t>(10 * x)) << x;
}

TEST_P(PixelArithmetic, OrderedDitherSpreadsAHalfStepOverTheFourByFourPattern) {
  // Blue 37 is 4.498 steps of a 5-bit channel: half the pattern rounds up.
  raster::State s = flatColourState();
  s.dither = true;
  OwnedSurface target(8, 8, Format::R5G6B5);
  drawList(GetParam(), target, s, quad(0, 0, 8, 8, 0xFF000025u));
  // With a fraction this near one half the pattern becomes a checkerboard. It repeats every four
  // pixels, hence the & 3 on both coordinates.
  const char* pattern[4] = {"0101", "1010", "0101", "1010"};
  int sum = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      uint32_t blue = target.pixel16(x, y) & 31u;
      sum += static_cast<int>(blue);
      EXPECT_EQ(blue, pattern[y & 3][x & 3] == '1' ? 5u : 4u) << x << ", " << y;
    }
  }
  // Of the 64 pixels 32 round up, so the mean is 4.5 steps, close to the 4.498 asked for.
  EXPECT_EQ(sum, 64 * 4 + 32);
  // Without dithering: the nearest step everywhere; 8-bit targets are exact either way.
  s.dither = false;
  drawList(GetParam(), target, s, quad(0, 0, 8, 8, 0xFF000025u));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(target.pixel16(x, y) & 31u, 4u);
  s.dither = true;
  OwnedSurface wide(4, 4, Format::X8R8G8B8);
  drawList(GetParam(), wide, s, quad(0, 0, 4, 4, 0xFF000025u));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(wide.pixel32(x, y), 0xFF000025u);
}

// Each TEST_P above runs once per entry of kAllModes, so a mode added there is tested here as
// well.
INSTANTIATE_TEST_SUITE_P(AllPaths, PixelArithmetic, testing::ValuesIn(kAllModes),
                         ModeName());

}  // namespace
