// Which texels land on which pixels: point sampling takes texel floor(u * size),
// bilinear filtering centres its footprint on u * size - 0.5, WRAP and CLAMP,
// perspective from rhw, every texture format widened by bit replication, and the
// demo's fade copy of a texture onto itself.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "raster_test_support.h"

using namespace rastertest;
using raster::Format;
using raster::Mode;
using raster::Vertex;

namespace {

class TextureMapping : public testing::TestWithParam<Mode> {};

raster::State textured(raster::Filter filter, raster::Address address = raster::Address::Wrap) {
  raster::State s;
  s.cull = raster::Cull::None;
  s.stage[0].colorOp = raster::TexOp::Modulate;
  s.stage[0].colorArg1 = raster::ArgTexture;
  s.stage[0].colorArg2 = raster::ArgDiffuse;
  s.stage[0].alphaOp = raster::TexOp::Modulate;
  s.stage[0].alphaArg1 = raster::ArgTexture;
  s.stage[0].alphaArg2 = raster::ArgDiffuse;
  s.stage[0].magFilter = s.stage[0].minFilter = filter;
  s.stage[0].addressU = s.stage[0].addressV = address;
  return s;
}

// A quad from (x0, y0) to (x1, y1) with texture coordinates (u0, v0)-(u1, v1).
std::vector<Vertex> texturedQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                                 uint32_t colour = 0xFFFFFFFFu) {
  return {vertex(x0, y0, colour, u0, v0), vertex(x1, y0, colour, u1, v0), vertex(x1, y1, colour, u1, v1),
          vertex(x0, y0, colour, u0, v0), vertex(x1, y1, colour, u1, v1), vertex(x0, y1, colour, u0, v1)};
}

// What a stored texel means in ARGB8888, written out per format.
uint32_t expectedTexel(Format f, const uint8_t* p) {
  uint32_t v16 = static_cast<uint32_t>(p[0] | (p[1] << 8));
  auto five = [](uint32_t v) { return (v << 3) | (v >> 2); };
  switch (f) {
    case Format::R5G6B5:
      return 0xFF000000u | (five(v16 >> 11) << 16) | ((((v16 >> 5) & 63) << 2 | ((v16 >> 5) & 63) >> 4) << 8) |
             five(v16 & 31);
    case Format::X1R5G5B5:
    case Format::A1R5G5B5: {
      uint32_t a = f == Format::X1R5G5B5 || (v16 & 0x8000) ? 0xFFu : 0u;
      return (a << 24) | (five((v16 >> 10) & 31) << 16) | (five((v16 >> 5) & 31) << 8) | five(v16 & 31);
    }
    case Format::A4R4G4B4:
      return ((v16 >> 12) * 17u << 24) | (((v16 >> 8) & 15) * 17u << 16) | (((v16 >> 4) & 15) * 17u << 8) |
             (v16 & 15) * 17u;
    case Format::X8R8G8B8:
      return 0xFF000000u | static_cast<uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
    default:
      return static_cast<uint32_t>(p[3] << 24 | p[2] << 16 | p[1] << 8 | p[0]);
  }
}

TEST_P(TextureMapping, OneToOneQuadReproducesEveryFormatWithEitherFilter) {
  const Format formats[] = {Format::R5G6B5,   Format::X1R5G5B5, Format::A1R5G5B5,
                            Format::A4R4G4B4, Format::X8R8G8B8, Format::A8R8G8B8};
  std::mt19937 rnd(3);
  for (Format f : formats) {
    for (raster::Filter filter : {raster::Filter::Point, raster::Filter::Linear}) {
      SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(f) << ", filter " << static_cast<int>(filter));
      OwnedSurface texture(32, 16, f);
      for (auto& b : texture.memory) b = static_cast<uint8_t>(rnd());
      OwnedSurface target(32, 16, Format::A8R8G8B8);
      // Pixel centre i sits at u * 32 = i + 0.5: the texel's own centre, where
      // the bilinear weights are exactly zero.
      drawList(GetParam(), target, textured(filter), texturedQuad(-0.5f, -0.5f, 31.5f, 15.5f, 0, 0, 1, 1), &texture.surface);
      int wrong = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) wrong += target.pixel32(x, y) != expectedTexel(f, texture.at(x, y));
      EXPECT_EQ(wrong, 0);
    }
  }
}

struct SampleCase {
  float u;
  raster::Filter filter;
  raster::Address address;
  uint32_t expected;
};

TEST_P(TextureMapping, SamplingPositionsAndAddressing) {
  // Four texels across: black, dark grey, light grey, white.
  OwnedSurface texture(4, 1, Format::X8R8G8B8);
  const uint32_t texels[] = {0xFF000000u, 0xFF404040u, 0xFFC0C0C0u, 0xFFFFFFFFu};
  for (int x = 0; x < 4; ++x) texture.setPixel32(x, 0, texels[x]);
  using raster::Address;
  using raster::Filter;
  const SampleCase cases[] = {
      {0.0f, Filter::Point, Address::Wrap, 0xFF000000u},
      {0.2499f, Filter::Point, Address::Wrap, 0xFF000000u},
      {0.25f, Filter::Point, Address::Wrap, 0xFF404040u},      // floor(u * 4) = 1
      {-0.01f, Filter::Point, Address::Wrap, 0xFFFFFFFFu},     // texel -1 wraps to 3
      {-0.01f, Filter::Point, Address::Clamp, 0xFF000000u},
      {1.3f, Filter::Point, Address::Wrap, 0xFF404040u},
      {1.3f, Filter::Point, Address::Clamp, 0xFFFFFFFFu},
      {0.125f, Filter::Linear, Address::Wrap, 0xFF000000u},    // texel 0's centre
      {0.25f, Filter::Linear, Address::Wrap, 0xFF202020u},     // halfway from 0x00 to 0x40: (64 * 128 + 128) >> 8
      {0.5f, Filter::Linear, Address::Wrap, 0xFF808080u},      // halfway from 0x40 to 0xC0
      {0.0f, Filter::Linear, Address::Wrap, 0xFF808080u},      // halfway from texel 3 (wrapped) to 0
      {0.0f, Filter::Linear, Address::Clamp, 0xFF000000u},     // both taps clamp to texel 0
      {1.0f, Filter::Linear, Address::Clamp, 0xFFFFFFFFu},
      {0.3125f, Filter::Linear, Address::Wrap, 0xFF303030u},   // three quarters of the way to 0x40: 48
  };
  for (const SampleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "u " << c.u << ", filter " << static_cast<int>(c.filter) << ", address "
                                    << static_cast<int>(c.address));
    OwnedSurface target(3, 3, Format::X8R8G8B8);
    // u is the same everywhere; v sits on the single row's centre.
    drawList(GetParam(), target, textured(c.filter, c.address), texturedQuad(0, 0, 3, 3, c.u, 0.5f, c.u, 0.5f),
             &texture.surface);
    EXPECT_EQ(target.pixel32(1, 1), c.expected);
  }
}

TEST_P(TextureMapping, TextureCoordinatesFollowPerspective) {
  // A strip whose right end is three times as far away (rhw 1/3) as its left.
  OwnedSurface texture(16, 1, Format::X8R8G8B8);
  for (int x = 0; x < 16; ++x) texture.setPixel32(x, 0, 0xFF000000u | static_cast<uint32_t>(x));
  OwnedSurface target(24, 1, Format::X8R8G8B8);
  const float far = 1.0f / 3.0f;
  std::vector<Vertex> strip = {vertex(0, -1, 0xFFFFFFFFu, 0, 0, 0.5f, 1), vertex(24, -1, 0xFFFFFFFFu, 1, 0, 0.5f, far),
                               vertex(24, 2, 0xFFFFFFFFu, 1, 0, 0.5f, far), vertex(0, -1, 0xFFFFFFFFu, 0, 0, 0.5f, 1),
                               vertex(24, 2, 0xFFFFFFFFu, 1, 0, 0.5f, far), vertex(0, 2, 0xFFFFFFFFu, 0, 0, 0.5f, 1)};
  drawList(GetParam(), target, textured(raster::Filter::Point), strip, &texture.surface);
  for (int x = 0; x < 24; ++x) {
    double t = x / 24.0;
    double u = (t * far) / ((1 - t) + t * far);
    EXPECT_EQ(target.pixel32(x, 0) & 0xFF, static_cast<uint32_t>(std::floor(u * 16))) << "pixel " << x;
  }
}

TEST_P(TextureMapping, FadeCopyOfATextureOntoItselfScalesEveryTexelInPlace) {
  // The demo's trail: a 512 x 512 render texture drawn onto itself, point
  // sampled, from a quad spanning -1 to 512, at 220/255 of its colour; depth as
  // the demo has it (cleared to 1, LESSEQUAL, quad at 0.998).
  OwnedSurface texture(512, 512, Format::X8R8G8B8), depth(512, 512, Format::Z16);
  std::mt19937 rnd(11);
  for (auto& b : texture.memory) b = static_cast<uint8_t>(rnd());
  std::vector<uint8_t> before = texture.memory;

  raster::Rasterizer r(GetParam());
  r.setTarget(texture.surface, depth.surface);
  r.clear(nullptr, 0, raster::ClearZ, 0, 1.0f, 0);
  raster::State s = textured(raster::Filter::Point);
  s.zEnable = true;
  const float z = 0.998f, rhw = 1.0f / z;
  const uint32_t grey = 0xFFDCDCDCu;
  std::vector<Vertex> v = {{-1, -1, z, rhw, grey, 0, 0, 0}, {512, -1, z, rhw, grey, 0, 1, 0},
                           {512, 512, z, rhw, grey, 0, 1, 1}, {-1, 512, z, rhw, grey, 0, 0, 1}};
  const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
  raster::Draw d;
  d.vertices = v.data();
  d.vertexCount = 4;
  d.indices = indices;
  d.indexCount = 6;
  const raster::Surface* textures[2] = {&texture.surface, nullptr};
  r.draw(s, textures, d);
  r.flush();

  int wrong = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    uint32_t expected = i % 4 == 3 ? 0xFFu : (before[i] * 220u + 127u) / 255u;
    wrong += texture.memory[i] != expected;
  }
  EXPECT_EQ(wrong, 0);
}

// Quads that map texels 1:1 (or nearly) onto pixels, a few pixels to a few
// vectors wide, starting anywhere: runs of consecutive texel columns, columns
// that wrap or clamp in the middle of a vector, short spans that end inside a
// vector, flat and sloped depth. Each vector level must write the reference's
// bytes, colour and depth.
TEST(TextureMappingLevels, NearlyOneToOneQuadsAgreeWithTheReferenceAtEveryLevel) {
  const raster::VectorLevel levels[] = {raster::VectorLevel::Portable, raster::VectorLevel::Sse2,
                                        raster::VectorLevel::Avx2};
  const Format textureFormats[] = {Format::X8R8G8B8, Format::R5G6B5, Format::A4R4G4B4};
  const Format depthFormats[] = {Format::Z16, Format::Z24S8, Format::Unknown};
  std::mt19937 rnd(2024);
  auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rnd() % static_cast<uint32_t>(hi - lo + 1)); };
  for (int round = 0; round < 150; ++round) {
    Format tf = textureFormats[pick(0, 2)];
    Format df = depthFormats[pick(0, 2)];
    OwnedSurface texture(32, 16, tf);
    for (auto& b : texture.memory) b = static_cast<uint8_t>(rnd());
    raster::State s = textured(pick(0, 3) == 0 ? raster::Filter::Linear : raster::Filter::Point,
                               pick(0, 1) == 0 ? raster::Address::Wrap : raster::Address::Clamp);
    int blend = pick(0, 2);
    s.alphaBlend = blend != 0;
    s.srcBlend = blend == 2 ? raster::Blend::SrcAlpha : raster::Blend::One;
    s.destBlend = blend == 2 ? raster::Blend::InvSrcAlpha : raster::Blend::One;
    s.zEnable = df != Format::Unknown;
    s.zFunc = pick(0, 1) == 0 ? raster::Cmp::LessEqual : raster::Cmp::Greater;
    s.perspective = pick(0, 3) == 0;
    std::vector<Vertex> quads;
    for (int q = 0; q < 6; ++q) {
      float x0 = static_cast<float>(pick(-3, 60)) + (pick(0, 3) == 0 ? 0.5f : 0.0f);
      float w = static_cast<float>(pick(1, 40)), y0 = static_cast<float>(pick(-1, 8)), h = static_cast<float>(pick(1, 6));
      float u0 = static_cast<float>(pick(-40, 40)) / 32.0f, v0 = static_cast<float>(pick(-20, 20)) / 16.0f;
      // One texel per pixel across, most of the time.
      float u1 = u0 + w / 32.0f * (pick(0, 4) == 0 ? 1.03f : 1.0f);
      float v1 = v0 + h / 16.0f;
      const uint32_t colours[] = {0xFFFFFFFFu, 0xFFDCDCDCu, 0x80000000u | static_cast<uint32_t>(rnd() & 0xFFFFFFu)};
      uint32_t colour = colours[pick(0, 2)];
      float z = static_cast<float>(pick(0, 100)) / 100.0f, slope = pick(0, 2) == 0 ? 0.01f : 0.0f;
      std::vector<Vertex> v = texturedQuad(x0, y0, x0 + w, y0 + h, u0, v0, u1, v1, colour);
      for (Vertex& vx : v) {
        vx.z = z + slope * vx.x;
        vx.rhw = 1.0f + (s.perspective ? 0.001f * vx.x : 0.0f);  // near 1:1 on screen all the same
      }
      quads.insert(quads.end(), v.begin(), v.end());
    }
    auto render = [&](raster::Mode mode, raster::VectorLevel level, OwnedSurface& target, OwnedSurface& depth) {
      uint32_t seed = 5;
      for (OwnedSurface* o : {&target, &depth}) {
        for (auto& b : o->memory) {
          seed = seed * 1664525u + 1013904223u;
          b = static_cast<uint8_t>(seed >> 24);
        }
      }
      raster::Rasterizer r(mode);
      r.limitVectorLevel(level);
      r.setTarget(target.surface, df == Format::Unknown ? raster::Surface{} : depth.surface);
      const raster::Surface* textures[2] = {&texture.surface, nullptr};
      r.draw(s, textures, listOf(quads));
      r.flush();
    };
    Format depthFormat = df == Format::Unknown ? Format::Z16 : df;
    OwnedSurface expected(67, 9, Format::X8R8G8B8, 12), expectedDepth(67, 9, depthFormat, 6);
    render(Mode::Reference, raster::VectorLevel::Portable, expected, expectedDepth);
    for (raster::VectorLevel level : levels) {
      OwnedSurface actual(67, 9, Format::X8R8G8B8, 12), actualDepth(67, 9, depthFormat, 6);
      render(Mode::Fast, level, actual, actualDepth);
      ASSERT_EQ(expected.memory, actual.memory) << "round " << round << ", level " << static_cast<int>(level);
      ASSERT_EQ(expectedDepth.memory, actualDepth.memory) << "round " << round << ", level " << static_cast<int>(level);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllPaths, TextureMapping, testing::ValuesIn(kAllModes),
                         ModeName());

}  // namespace
