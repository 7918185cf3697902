// Seeded random scenes for the differential tests: targets and textures of every
// format with random contents, random states, and soups of triangles drawn as
// lists, strips and fans. The same seed gives the same scene on every machine.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "raster.h"
#include "raster_test_support.h"

namespace rastertest {

// Wraps one Mersenne Twister that every random choice in a scene draws from. Each call advances
// it, so adding, removing or reordering a call changes everything generated after it for the same
// seed.
class SceneRandom {
 public:
  explicit SceneRandom(uint32_t seed) : engine_(seed) {}
  uint32_t bits() { return static_cast<uint32_t>(engine_()); }
  int range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }  // inclusive
  float real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine_); }
  // range(0, 99) has 100 equally likely results, so chance(30) is true for 0 to 29. chance(0) is
  // never true and chance(100) always is.
  bool chance(int percent) { return range(0, 99) < percent; }
  template <typename T, size_t N>
  T pick(const T (&options)[N]) {
    // N is deduced from the array; the - 1 is needed because range includes its upper end.
    return options[static_cast<size_t>(range(0, static_cast<int>(N) - 1))];
  }

 private:
  std::mt19937 engine_;
};

inline void fillRandom(OwnedSurface& s, SceneRandom& rnd) {
  // Takes one engine step per byte and keeps the low 8 bits. The loop runs over the whole memory,
  // so padding at the row ends gets random bytes too.
  for (auto& b : s.memory) b = static_cast<uint8_t>(rnd.bits());
}

// One draw's worth of inputs.
struct RandomDraw {
  raster::State state;
  std::vector<raster::Vertex> vertices;
  std::vector<uint16_t> indices;
  raster::Primitive primitive = raster::Primitive::TriangleList;
  int textureIndex[2] = {-1, -1};  // into the scene's textures; -1 none, -2 the target itself
  raster::Viewport viewport{};
  // The result borrows the vectors' storage: it stays valid only while this RandomDraw lives and
  // its vertices and indices are left unchanged. An empty index list becomes a null pointer with a
  // count of 0.
  raster::Draw asDraw() const {
    raster::Draw d;
    d.primitive = primitive;
    d.vertices = vertices.data();
    d.vertexCount = static_cast<uint32_t>(vertices.size());
    d.indices = indices.empty() ? nullptr : indices.data();
    d.indexCount = static_cast<uint32_t>(indices.size());
    return d;
  }
};

// What varies: `textured` pushes states toward the fast path's kernels (stage 0
// modulating a texture by a constant colour), the rest explores everything.
struct SceneShape {
  int width = 61, height = 47;
  int draws = 6;
  int trianglesPerDraw = 12;
  bool favourKernels = false;
  // Takes precedence over favourKernels when the target format is chosen.
  bool sixteenBitTarget = false;  // 5-6-5 or X-5-5-5 only
};

// Can be moved but not copied, because the textures are held by unique_ptr. That suits the
// surfaces, whose data pointers refer to their own vectors: moving a vector keeps its buffer,
// while a copy would still point at the old one.
struct RandomScene {
  OwnedSurface target, depth;
  std::vector<std::unique_ptr<OwnedSurface>> textures;
  std::vector<RandomDraw> draws;
};

inline raster::Format randomTargetFormat(SceneRandom& rnd, bool favourKernels, bool sixteenBit) {
  using raster::Format;
  if (sixteenBit) return rnd.chance(50) ? Format::R5G6B5 : Format::X1R5G5B5;
  // The 30% that miss this line can still pick a 32-bit format below, two of the five, so with
  // favourKernels about 82% of targets are 32-bit: 0.7 + 0.3 * 0.4.
  if (favourKernels && rnd.chance(70)) return rnd.chance(50) ? Format::X8R8G8B8 : Format::A8R8G8B8;
  const Format formats[] = {Format::R5G6B5, Format::X1R5G5B5, Format::R8G8B8, Format::X8R8G8B8, Format::A8R8G8B8};
  return rnd.pick(formats);
}

inline raster::Format randomTextureFormat(SceneRandom& rnd) {
  using raster::Format;
  const Format formats[] = {Format::R5G6B5,   Format::X1R5G5B5, Format::A1R5G5B5,
                            Format::A4R4G4B4, Format::X8R8G8B8, Format::A8R8G8B8};
  return rnd.pick(formats);
}

inline raster::StageState randomStage(SceneRandom& rnd) {
  using raster::TexOp;
  raster::StageState st;
  const TexOp ops[] = {TexOp::SelectArg1, TexOp::SelectArg2, TexOp::Modulate, TexOp::Modulate2X,
                       TexOp::Modulate4X, TexOp::Add};
  auto arg = [&] {
    // Picks one of the argument sources 0 to 4, then adds each modifier bit independently, so
    // about 72% of arguments (0.85 * 0.85) carry no modifier.
    uint8_t a = static_cast<uint8_t>(rnd.range(0, 4));
    if (rnd.chance(15)) a |= raster::ArgComplement;
    if (rnd.chance(15)) a |= raster::ArgAlphaReplicate;
    return a;
  };
  st.colorOp = rnd.pick(ops);
  st.colorArg1 = arg();
  st.colorArg2 = arg();
  // Disable is possible here for alpha only; colorOp gets it later, in randomState.
  st.alphaOp = rnd.chance(15) ? TexOp::Disable : rnd.pick(ops);
  st.alphaArg1 = arg();
  st.alphaArg2 = arg();
  const raster::Filter filters[] = {raster::Filter::Point, raster::Filter::Linear};
  st.magFilter = rnd.pick(filters);
  // The second pick can also land on magFilter, so the two filters agree about 90% of the time.
  st.minFilter = rnd.chance(80) ? st.magFilter : rnd.pick(filters);
  const raster::Address modes[] = {raster::Address::Wrap, raster::Address::Mirror, raster::Address::Clamp};
  st.addressU = rnd.pick(modes);
  st.addressV = rnd.chance(70) ? st.addressU : rnd.pick(modes);
  return st;
}

inline raster::State randomState(SceneRandom& rnd, bool favourKernels) {
  using namespace raster;
  State s;
  const Cmp cmps[] = {Cmp::Never, Cmp::Less, Cmp::Equal, Cmp::LessEqual,
                      Cmp::Greater, Cmp::NotEqual, Cmp::GreaterEqual, Cmp::Always};
  const Blend blends[] = {Blend::Zero,       Blend::One,         Blend::SrcColor,  Blend::InvSrcColor,
                          Blend::SrcAlpha,   Blend::InvSrcAlpha, Blend::DestAlpha, Blend::InvDestAlpha,
                          Blend::DestColor,  Blend::InvDestColor, Blend::SrcAlphaSat};
  const Cull culls[] = {Cull::None, Cull::CW, Cull::CCW};
  s.zEnable = rnd.chance(60);
  s.zWrite = rnd.chance(70);
  // LessEqual comes up about 56% of the time, 50% directly and one in eight of the rest, so that
  // depth-tested draws often leave pixels behind.
  s.zFunc = rnd.chance(50) ? Cmp::LessEqual : rnd.pick(cmps);
  s.alphaBlend = rnd.chance(50);
  s.srcBlend = rnd.pick(blends);
  s.destBlend = rnd.pick(blends);
  s.alphaTest = rnd.chance(20);
  s.alphaFunc = rnd.pick(cmps);
  s.alphaRef = static_cast<uint8_t>(rnd.range(0, 255));
  s.cull = rnd.pick(culls);
  s.shade = rnd.chance(20) ? Shade::Flat : Shade::Gouraud;
  s.dither = rnd.chance(50);
  s.specular = rnd.chance(20);
  s.perspective = rnd.chance(85);
  s.textureFactor = rnd.bits();
  s.stage[0] = randomStage(rnd);
  s.stage[1] = randomStage(rnd);
  // These overrides follow randomStage, which would otherwise overwrite them. They leave half of
  // the states with stage 1 off and one in twenty with stage 0 off.
  if (rnd.chance(50)) s.stage[1].colorOp = TexOp::Disable;
  if (rnd.chance(5)) s.stage[0].colorOp = TexOp::Disable;

  // Runs last so that it replaces the choices above. What it doesn't assign, such as depth,
  // culling, dithering and perspective, stays random.
  if (favourKernels && rnd.chance(80)) {
    // The demo's own draws: texture times diffuse, stage 1 off, and one of the
    // three blends it uses.
    for (StageState& st : s.stage) st = StageState{};
    s.stage[0].colorOp = TexOp::Modulate;
    s.stage[0].colorArg1 = ArgTexture;
    s.stage[0].colorArg2 = ArgDiffuse;
    s.stage[0].alphaOp = TexOp::Modulate;
    s.stage[0].alphaArg1 = rnd.chance(50) ? ArgTexture : ArgDiffuse;
    // Takes whichever source alphaArg1 did not, so alpha is still texture times diffuse, with the
    // operands in either order.
    s.stage[0].alphaArg2 = s.stage[0].alphaArg1 == ArgTexture ? ArgDiffuse : ArgTexture;
    const Filter filters[] = {Filter::Point, Filter::Linear};
    s.stage[0].magFilter = s.stage[0].minFilter = rnd.pick(filters);
    const Address modes[] = {Address::Wrap, Address::Clamp};
    s.stage[0].addressU = rnd.pick(modes);
    s.stage[0].addressV = rnd.pick(modes);
    s.specular = false;
    s.alphaTest = false;
    s.shade = rnd.chance(70) ? Shade::Flat : Shade::Gouraud;
    int blend = rnd.range(0, 2);
    // blend 0 is One/Zero, plain replacement, and has blending switched on only 20% of the time; 1
    // is additive One/One; 2 is SrcAlpha/InvSrcAlpha.
    s.alphaBlend = blend != 0 || rnd.chance(20);
    s.srcBlend = blend == 2 ? Blend::SrcAlpha : Blend::One;
    s.destBlend = blend == 2 ? Blend::InvSrcAlpha : (blend == 1 ? Blend::One : Blend::Zero);
  }
  return s;
}

// A coordinate on the 1/64 grid most of the time, anywhere otherwise.
inline float randomCoordinate(SceneRandom& rnd, float lo, float hi) {
  float c = rnd.real(lo, hi);
  // The cast truncates toward zero: 1.99 * 64 = 127.36 becomes 127 / 64 = 1.984375.
  if (rnd.chance(70)) c = static_cast<float>(static_cast<int>(c * 64.0f)) / 64.0f;
  // Overrides the grid with a whole or half pixel, where edges meet pixel centres or run midway
  // between them. With the half added, -2.7 becomes -1.5.
  if (rnd.chance(10)) c = static_cast<float>(static_cast<int>(c)) + (rnd.chance(50) ? 0.5f : 0.0f);
  return c;
}

inline RandomScene makeRandomScene(uint32_t seed, const SceneShape& shape) {
  using namespace raster;
  SceneRandom rnd(seed);
  RandomScene scene;
  scene.target = OwnedSurface(shape.width, shape.height, randomTargetFormat(rnd, shape.favourKernels, shape.sixteenBitTarget),
                              rnd.chance(30) ? 4 * rnd.range(1, 3) : 0);
  fillRandom(scene.target, rnd);
  // Otherwise depth keeps its empty memory, which renderScene takes to mean no depth surface.
  if (rnd.chance(75)) {
    const Format depths[] = {Format::Z16, Format::Z24X8, Format::Z32, Format::Z24S8};
    scene.depth = OwnedSurface(shape.width, shape.height, rnd.pick(depths));
    fillRandom(scene.depth, rnd);
  }
  int textureCount = rnd.range(1, 3);
  for (int i = 0; i < textureCount; ++i) {
    // Three quarters of the sizes are powers of two from 1 to 64, chosen separately for width and
    // height; the rest are anything from 1 to 40.
    int w = rnd.chance(75) ? 1 << rnd.range(0, 6) : rnd.range(1, 40);
    int h = rnd.chance(75) ? 1 << rnd.range(0, 6) : rnd.range(1, 40);
    auto t = std::make_unique<OwnedSurface>(w, h, randomTextureFormat(rnd), rnd.chance(20) ? 4 : 0);
    fillRandom(*t, rnd);
    scene.textures.push_back(std::move(t));
  }

  for (int d = 0; d < shape.draws; ++d) {
    RandomDraw draw;
    draw.state = randomState(rnd, shape.favourKernels);
    for (int& ti : draw.textureIndex) {
      ti = rnd.chance(10) ? -1 : rnd.range(0, textureCount - 1);
      // Applied last, so it overrides either earlier result: 8% of slots sample the target and
      // about 9% have no texture.
      if (rnd.chance(8)) ti = -2;
    }
    if (rnd.chance(30)) {
      // The rectangle may start left of or above the target, reach past its far sides or be empty.
      // At width 61, x can be 30 and width 61, ending at 91.
      draw.viewport.x = rnd.range(-5, shape.width / 2);
      draw.viewport.y = rnd.range(-5, shape.height / 2);
      draw.viewport.width = rnd.range(0, shape.width);
      draw.viewport.height = rnd.range(0, shape.height);
    } else {
      draw.viewport.width = shape.width;
      draw.viewport.height = shape.height;
    }
    const Primitive primitives[] = {Primitive::TriangleList, Primitive::TriangleStrip, Primitive::TriangleFan};
    draw.primitive = rnd.pick(primitives);
    // A strip or fan needs two vertices more than it has triangles: 12 triangles take 14 vertices,
    // against 36 as a list.
    int vertexCount = draw.primitive == Primitive::TriangleList ? 3 * shape.trianglesPerDraw : shape.trianglesPerDraw + 2;
    bool sameRhw = rnd.chance(40), sameColour = rnd.chance(40);
    uint32_t colour = rnd.bits();
    float rhw = rnd.real(0.2f, 2.0f);
    // A span of 8 crowds small triangles around (cx, cy); the other spans let vertices fall well
    // outside the target.
    float span = rnd.chance(30) ? 8.0f : static_cast<float>(shape.width);
    float cx = rnd.real(0.0f, static_cast<float>(shape.width)), cy = rnd.real(0.0f, static_cast<float>(shape.height));
    for (int i = 0; i < vertexCount; ++i) {
      Vertex v{};
      v.x = randomCoordinate(rnd, cx - span, cx + span);
      v.y = randomCoordinate(rnd, cy - span, cy + span);
      // Goes slightly beyond 0 to 1 at both ends, so depths out of range occur too.
      v.z = rnd.real(-0.1f, 1.1f);
      v.rhw = sameRhw ? rhw : rnd.real(0.1f, 3.0f);
      v.diffuse = sameColour ? colour : rnd.bits();
      v.specular = rnd.bits();
      v.tu = rnd.real(-1.5f, 2.5f);
      v.tv = rnd.real(-1.5f, 2.5f);
      draw.vertices.push_back(v);
    }
    if (shape.favourKernels && rnd.chance(30)) {
      // Screen-aligned quads, as the demo's background, trail and fade copy: u
      // along x only, v along y only, one depth and rhw.
      draw.primitive = Primitive::TriangleList;
      draw.vertices.clear();
      // Each quad makes two triangles, so 12 per draw gives 6 quads and 36 vertices.
      for (int q = 0; q < shape.trianglesPerDraw / 2; ++q) {
        float x0 = randomCoordinate(rnd, -8.0f, static_cast<float>(shape.width));
        float y0 = randomCoordinate(rnd, -8.0f, static_cast<float>(shape.height));
        // The added size is at least 1, since truncation can't take it below that, so x1 > x0 and
        // y1 > y0 and the quad is never empty or flipped.
        float x1 = x0 + randomCoordinate(rnd, 1.0f, static_cast<float>(shape.width));
        float y1 = y0 + randomCoordinate(rnd, 1.0f, static_cast<float>(shape.height) / 2);
        float u0 = rnd.real(-1.0f, 1.0f), u1 = u0 + rnd.real(-2.0f, 2.0f);
        float v0 = rnd.real(-1.0f, 1.0f), v1 = v0 + rnd.real(-2.0f, 2.0f);
        float z = rnd.real(0.0f, 1.0f);
        uint32_t c = rnd.chance(50) ? 0xFFFFFFFFu : rnd.bits();
        auto corner = [&](float x, float y, float u, float v) { return Vertex{x, y, z, rhw, c, 0, u, v}; };
        Vertex a = corner(x0, y0, u0, v0), b = corner(x1, y0, u1, v0), cc = corner(x1, y1, u1, v1),
               dd = corner(x0, y1, u0, v1);
        // Both triangles share the diagonal from a to cc and have the same winding.
        for (const Vertex& vx : {a, b, cc, a, cc, dd}) draw.vertices.push_back(vx);
      }
      // The quads replaced the earlier vertices, so the count must be refreshed: a strip's 14 may
      // now be 36, and the indices below are drawn from this range.
      vertexCount = static_cast<int>(draw.vertices.size());
    }
    if (rnd.chance(40)) {
      // There are as many indices as vertices, so a list still has a multiple of three.
      for (int i = 0; i < vertexCount; ++i) {
        // Mostly valid indices, a few beyond the vertices (those triangles are skipped).
        int index = rnd.chance(97) ? rnd.range(0, vertexCount - 1) : vertexCount + rnd.range(0, 3);
        draw.indices.push_back(static_cast<uint16_t>(index));
      }
    }
    scene.draws.push_back(std::move(draw));
  }
  return scene;
}

// Draws the scene into its own target and depth with one rasterizer.
inline void renderScene(RandomScene& scene, raster::Rasterizer& r) {
  // Drawing changes the scene's surfaces, so to compare two rasterizers, give each its own scene
  // built from the same seed and shape.
  r.setTarget(scene.target.surface, scene.depth.memory.empty() ? raster::Surface{} : scene.depth.surface);
  for (const RandomDraw& d : scene.draws) {
    r.setViewport(d.viewport);
    const raster::Surface* tex[2];
    for (int i = 0; i < 2; ++i) {
      int ti = d.textureIndex[i];
      // With -2 the draw samples the surface it is writing to, earlier draws included.
      tex[i] = ti == -2 ? &scene.target.surface : (ti < 0 ? nullptr : &scene.textures[static_cast<size_t>(ti)]->surface);
    }
    r.draw(d.state, tex, d.asDraw());
  }
  r.flush();
}

}  // namespace rastertest
