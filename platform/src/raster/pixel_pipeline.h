// What happens to one pixel once a triangle covers it, as plain scalar functions:
// attribute interpolation, texture sampling, the two texture stages, specular,
// alpha test, depth test and blending. The reference path is these functions
// called in order; the fast path's generic chunks call the same functions, and
// its vector kernels must agree with them bit for bit.
#pragma once

#include <cstdint>

#include "colour_math.h"
#include "pixel_format.h"
#include "raster.h"
#include "triangle_setup.h"

namespace raster {

// A texture as the samplers see it. `valid` false stands for "no texture": stages
// that read it get opaque white, so MODULATE(TEXTURE, DIFFUSE) draws the plain
// vertex colour.
struct TextureView {
  const uint8_t* bits = nullptr;
  int32_t pitch = 0;
  int32_t width = 0, height = 0;
  Format format = Format::Unknown;
  int32_t bytesPerTexel = 0;
  bool valid = false;
  bool operator==(const TextureView&) const = default;
};
TextureView makeTextureView(const Surface* s);

// The sampler settings of a stage after normalising what the device passed.
struct SamplerState {
  Filter filter;
  Address addressU, addressV;
};
SamplerState samplerStateOf(const StageState& stage);

// Wraps, mirrors or clamps texel index i into 0..size-1.
inline int32_t addressTexel(int32_t i, int32_t size, Address mode) {
  switch (mode) {
    case Address::Wrap:
      if ((size & (size - 1)) == 0) return i & (size - 1);
      return ((i % size) + size) % size;
    case Address::Mirror: {
      int32_t period = 2 * size;
      int32_t m = ((i % period) + period) % period;
      return m < size ? m : period - 1 - m;
    }
    case Address::Clamp:
    default:
      return i < 0 ? 0 : (i >= size ? size - 1 : i);
  }
}

// Texel coordinates in 1/256 texel: point sampling takes texel floor(u * size),
// bilinear filtering centres its 2 x 2 footprint on u * size - 0.5.
inline int32_t texelCoordinate(float u, int32_t size, float bias) {
  return floorToInt(clampTexelCoord(u * (static_cast<float>(size) * 256.0f) - bias));
}
constexpr float kPointBias = 0.0f;
constexpr float kBilinearBias = 128.0f;

// Columns first, then across: a row of texels filtered between two texel rows
// serves every pixel of a span whose v does not change (the fast path filters such
// rows once per span).
inline uint32_t bilinearBlend(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t wx, uint32_t wy) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t left = lerp256(channel(t00, shift), channel(t01, shift), wy);
    uint32_t right = lerp256(channel(t10, shift), channel(t11, shift), wy);
    out |= lerp256(left, right, wx) << shift;
  }
  return out;
}

// The sampler with every setting spelled out, so that callers passing constants
// get a copy folded for them (the fast path's generic chunks do).
inline uint32_t sampleTextureAs(const TextureView& t, Format format, Filter filter, Address addressU, Address addressV,
                                float u, float v) {
  auto fetch = [&](int32_t x, int32_t y) {
    return decodeColour(format, t.bits + static_cast<intptr_t>(y) * t.pitch + static_cast<intptr_t>(x) * t.bytesPerTexel);
  };
  if (filter == Filter::Point) {
    int32_t x = addressTexel(texelCoordinate(u, t.width, kPointBias) >> 8, t.width, addressU);
    int32_t y = addressTexel(texelCoordinate(v, t.height, kPointBias) >> 8, t.height, addressV);
    return fetch(x, y);
  }
  int32_t su = texelCoordinate(u, t.width, kBilinearBias);
  int32_t sv = texelCoordinate(v, t.height, kBilinearBias);
  int32_t x0 = addressTexel(su >> 8, t.width, addressU), x1 = addressTexel((su >> 8) + 1, t.width, addressU);
  int32_t y0 = addressTexel(sv >> 8, t.height, addressV), y1 = addressTexel((sv >> 8) + 1, t.height, addressV);
  return bilinearBlend(fetch(x0, y0), fetch(x1, y0), fetch(x0, y1), fetch(x1, y1), static_cast<uint32_t>(su & 255),
                       static_cast<uint32_t>(sv & 255));
}

inline uint32_t sampleTexture(const TextureView& t, const SamplerState& s, float u, float v) {
  if (!t.valid) return 0xFFFFFFFFu;
  return sampleTextureAs(t, t.format, s.filter, s.addressU, s.addressV, u, v);
}

// The attributes of one covered pixel.
struct PixelAttributes {
  uint32_t diffuse, specular;
  float u, v, z;
};

inline PixelAttributes interpolateAt(const Triangle& t, int32_t px, int32_t py) {
  float fx = static_cast<float>(px - t.refX), fy = static_cast<float>(py - t.refY);
  float w = t.perspective ? 1.0f / t.q.at(fx, fy) : 1.0f;
  auto attribute = [&](const Plane& p) { return t.perspective ? p.at(fx, fy) * w : p.at(fx, fy); };
  auto colour = [&](const Plane* planes) {
    return packArgb(colourToByte(attribute(planes[0])), colourToByte(attribute(planes[1])),
                    colourToByte(attribute(planes[2])), colourToByte(attribute(planes[3])));
  };
  PixelAttributes a;
  a.diffuse = t.diffuseConstant ? t.diffuse : colour(t.diffusePlane);
  a.specular = t.specularConstant ? t.specular : colour(t.specularPlane);
  a.u = attribute(t.u);
  a.v = attribute(t.v);
  a.z = t.z.at(fx, fy);
  return a;
}

// A stage argument after its selector: complement inverts all four channels,
// alpha replicate copies alpha into red, green and blue.
inline uint32_t stageArgument(uint8_t selector, uint32_t texel, uint32_t diffuse, uint32_t current,
                              uint32_t specular, uint32_t factor) {
  uint32_t value;
  switch (selector & 0x0F) {
    case ArgDiffuse: value = diffuse; break;
    case ArgCurrent: value = current; break;
    case ArgTexture: value = texel; break;
    case ArgTFactor: value = factor; break;
    case ArgSpecular: value = specular; break;
    default: value = current; break;
  }
  if (selector & ArgComplement) value = ~value;
  if (selector & ArgAlphaReplicate) value = (value & 0xFF000000u) | ((value >> 24) * 0x010101u);
  return value;
}

inline uint32_t stageOperation(TexOp op, uint32_t a, uint32_t b) {
  switch (op) {
    case TexOp::SelectArg1: return a;
    case TexOp::SelectArg2: return b;
    case TexOp::Modulate: return mul255(a, b);
    case TexOp::Modulate2X: return saturate255(2 * mul255(a, b));
    case TexOp::Modulate4X: return saturate255(4 * mul255(a, b));
    case TexOp::Add: return saturate255(a + b);
    default: return a;
  }
}

// Applies op to each channel selected by `shifts`.
inline uint32_t stageChannels(TexOp op, uint32_t a, uint32_t b, int firstShift, int lastShift) {
  uint32_t out = 0;
  for (int shift = firstShift; shift <= lastShift; shift += 8) {
    out |= stageOperation(op, channel(a, shift), channel(b, shift)) << shift;
  }
  return out;
}

// Stage 0 starts from the diffuse colour; a disabled stage ends the cascade. An
// enabled colour operation with a disabled alpha operation passes alpha through.
inline uint32_t combineStages(const State& s, const uint32_t texel[2], uint32_t diffuse, uint32_t specular) {
  uint32_t current = diffuse;
  for (int i = 0; i < 2; ++i) {
    const StageState& st = s.stage[i];
    if (st.colorOp == TexOp::Disable) break;
    uint32_t c1 = stageArgument(st.colorArg1, texel[i], diffuse, current, specular, s.textureFactor);
    uint32_t c2 = stageArgument(st.colorArg2, texel[i], diffuse, current, specular, s.textureFactor);
    uint32_t rgb = stageChannels(st.colorOp, c1, c2, 0, 16);
    uint32_t alpha = current & 0xFF000000u;
    if (st.alphaOp != TexOp::Disable) {
      uint32_t a1 = stageArgument(st.alphaArg1, texel[i], diffuse, current, specular, s.textureFactor);
      uint32_t a2 = stageArgument(st.alphaArg2, texel[i], diffuse, current, specular, s.textureFactor);
      alpha = stageChannels(st.alphaOp, a1, a2, 24, 24);
    }
    current = alpha | rgb;
  }
  return current;
}

inline uint32_t addSpecular(uint32_t colour, uint32_t specular) {
  uint32_t out = colour & 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) out |= saturate255(channel(colour, shift) + channel(specular, shift)) << shift;
  return out;
}

inline bool comparePasses(Cmp f, uint32_t value, uint32_t reference) {
  switch (f) {
    case Cmp::Never: return false;
    case Cmp::Less: return value < reference;
    case Cmp::Equal: return value == reference;
    case Cmp::LessEqual: return value <= reference;
    case Cmp::Greater: return value > reference;
    case Cmp::NotEqual: return value != reference;
    case Cmp::GreaterEqual: return value >= reference;
    case Cmp::Always:
    default: return true;
  }
}

// The factor for one channel (shift 24 is alpha). Factors this rasterizer does not
// know act as ONE for the source and ZERO for the destination, i.e. no blending.
inline uint32_t blendFactor(Blend f, bool forSource, uint32_t src, uint32_t dst, int shift) {
  uint32_t as = alphaOf(src), ad = alphaOf(dst);
  switch (f) {
    case Blend::Zero: return 0;
    case Blend::One: return 255;
    case Blend::SrcColor: return channel(src, shift);
    case Blend::InvSrcColor: return 255 - channel(src, shift);
    case Blend::SrcAlpha: return as;
    case Blend::InvSrcAlpha: return 255 - as;
    case Blend::DestAlpha: return ad;
    case Blend::InvDestAlpha: return 255 - ad;
    case Blend::DestColor: return channel(dst, shift);
    case Blend::InvDestColor: return 255 - channel(dst, shift);
    case Blend::SrcAlphaSat: return shift == 24 ? 255 : (as < 255 - ad ? as : 255 - ad);
    default: return forSource ? 255 : 0;
  }
}

inline uint32_t blendColours(Blend srcBlend, Blend destBlend, uint32_t src, uint32_t dst) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t s = mul255(channel(src, shift), blendFactor(srcBlend, true, src, dst, shift));
    uint32_t d = mul255(channel(dst, shift), blendFactor(destBlend, false, src, dst, shift));
    out |= saturate255(s + d) << shift;
  }
  return out;
}

// The dither threshold for pixel (x, y) of the target, or kNoDither.
inline uint32_t ditherThreshold(bool dither, int32_t x, int32_t y) {
  return dither ? kDitherMatrix[y & 3][x & 3] : kNoDither;
}

// Whether the specular colour can change a pixel: SPECULARENABLE, or an active
// stage taking it as an argument.
inline bool readsSpecular(const State& s) {
  auto selects = [](uint8_t selector) { return (selector & 0x0F) == ArgSpecular; };
  bool reads = s.specular;
  for (int i = 0; i < 2 && s.stage[i].colorOp != TexOp::Disable; ++i) {
    const StageState& st = s.stage[i];
    reads |= selects(st.colorArg1) || selects(st.colorArg2);
    reads |= st.alphaOp != TexOp::Disable && (selects(st.alphaArg1) || selects(st.alphaArg2));
  }
  return reads;
}

// Whether stage i takes part and so needs its texture sampled.
inline bool stageActive(const State& s, int i) {
  for (int k = 0; k <= i; ++k) {
    if (s.stage[k].colorOp == TexOp::Disable) return false;
  }
  return true;
}

}  // namespace raster
