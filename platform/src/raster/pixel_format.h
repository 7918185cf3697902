// Pixel formats: how a texel or target pixel turns into 8-bit ARGB and back, and
// how depth values are stored. Narrow channels widen by bit replication (so 31 in
// five bits is 255); writing narrows with rounding, or with the 4 x 4 ordered
// dither when the draw asks for it. Bits marked X are written as ones.
#pragma once

#include <cstdint>
#include <cstring>

#include "colour_math.h"
#include "raster.h"

namespace raster {

bool isColourFormat(Format f);

// A surface we may touch: memory present, a known format, a pitch that holds a row.
bool isUsableSurface(const Surface& s);

inline uint8_t* pixelAddress(const Surface& s, int x, int y) {
  return s.bits + static_cast<intptr_t>(y) * s.pitch + static_cast<intptr_t>(x) * bytesPerPixel(s.format);
}

inline uint32_t widen5(uint32_t v) { return (v << 3) | (v >> 2); }
inline uint32_t widen6(uint32_t v) { return (v << 2) | (v >> 4); }
inline uint32_t widen4(uint32_t v) { return v * 17; }

inline uint16_t load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
inline void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// The first `count` bytes (0..8) at p, little-endian, the rest zero, without
// reading past them: two loads that overlap, the second shifted into place (the
// bytes they share are the same).
inline uint64_t loadFirstBytes(const uint8_t* p, int count) {
  if (count >= 4) return load32(p) | static_cast<uint64_t>(load32(p + count - 4)) << (8 * (count - 4));
  if (count >= 2) return load16(p) | static_cast<uint64_t>(load16(p + count - 2)) << (8 * (count - 2));
  return count > 0 ? p[0] : 0;
}

// Stores the low `count` bytes (0..8) of v at p, touching no other byte.
inline void storeFirstBytes(uint8_t* p, uint64_t v, int count) {
  if (count >= 4) {
    store32(p + count - 4, static_cast<uint32_t>(v >> (8 * (count - 4))));
    store32(p, static_cast<uint32_t>(v));
  } else if (count >= 2) {
    store16(p + count - 2, static_cast<uint16_t>(v >> (8 * (count - 2))));
    store16(p, static_cast<uint16_t>(v));
  } else if (count > 0) {
    p[0] = static_cast<uint8_t>(v);
  }
}

// One stored pixel of a colour format to ARGB8888.
inline uint32_t decodeColour(Format f, const uint8_t* p) {
  switch (f) {
    case Format::R5G6B5: {
      uint32_t v = load16(p);
      return packArgb(255, widen5(v >> 11), widen6((v >> 5) & 63), widen5(v & 31));
    }
    case Format::X1R5G5B5: {
      uint32_t v = load16(p);
      return packArgb(255, widen5((v >> 10) & 31), widen5((v >> 5) & 31), widen5(v & 31));
    }
    case Format::A1R5G5B5: {
      uint32_t v = load16(p);
      return packArgb((v & 0x8000) ? 255 : 0, widen5((v >> 10) & 31), widen5((v >> 5) & 31), widen5(v & 31));
    }
    case Format::A4R4G4B4: {
      uint32_t v = load16(p);
      return packArgb(widen4(v >> 12), widen4((v >> 8) & 15), widen4((v >> 4) & 15), widen4(v & 15));
    }
    case Format::R8G8B8:
      return packArgb(255, p[2], p[1], p[0]);
    case Format::X8R8G8B8:
      return load32(p) | 0xFF000000u;
    case Format::A8R8G8B8:
      return load32(p);
    default:
      return 0xFFFFFFFFu;
  }
}

// The 4 x 4 ordered-dither thresholds, indexed [y & 3][x & 3]; 16 means "round to
// nearest" for writes without dithering.
extern const uint8_t kDitherMatrix[4][4];
constexpr uint32_t kNoDither = 16;

// Narrows an 8-bit channel to `bits` bits. d is the dither threshold 0..15 (the
// value moves up one step where its remainder passes the threshold) or kNoDither
// (nearest). Never exceeds the channel's maximum.
inline uint32_t narrowChannel(uint32_t v, uint32_t maxValue, uint32_t d) {
  uint32_t threshold = d == kNoDither ? 127u : d * 16u + 8u;
  return (v * maxValue + threshold) / 255u;
}

// ARGB8888 to one stored pixel; d as for narrowChannel (used by 16-bit formats only).
inline void encodeColour(Format f, uint8_t* p, uint32_t argb, uint32_t d) {
  uint32_t a = alphaOf(argb), r = channel(argb, 16), g = channel(argb, 8), b = channel(argb, 0);
  switch (f) {
    case Format::R5G6B5:
      store16(p, static_cast<uint16_t>((narrowChannel(r, 31, d) << 11) | (narrowChannel(g, 63, d) << 5) |
                                       narrowChannel(b, 31, d)));
      break;
    case Format::X1R5G5B5:
    case Format::A1R5G5B5: {
      uint32_t alphaBit = f == Format::X1R5G5B5 ? 1u : (a >= 128 ? 1u : 0u);
      store16(p, static_cast<uint16_t>((alphaBit << 15) | (narrowChannel(r, 31, d) << 10) |
                                       (narrowChannel(g, 31, d) << 5) | narrowChannel(b, 31, d)));
      break;
    }
    case Format::A4R4G4B4:
      store16(p, static_cast<uint16_t>((narrowChannel(a, 15, kNoDither) << 12) | (narrowChannel(r, 15, d) << 8) |
                                       (narrowChannel(g, 15, d) << 4) | narrowChannel(b, 15, d)));
      break;
    case Format::R8G8B8:
      p[0] = static_cast<uint8_t>(b);
      p[1] = static_cast<uint8_t>(g);
      p[2] = static_cast<uint8_t>(r);
      break;
    case Format::X8R8G8B8:
      store32(p, argb | 0xFF000000u);
      break;
    case Format::A8R8G8B8:
      store32(p, argb);
      break;
    default:
      break;
  }
}

// Formats with fewer than 8 bits in a colour channel: the only ones dithering
// changes.
inline bool isNarrowColourFormat(Format f) {
  return f == Format::R5G6B5 || f == Format::X1R5G5B5 || f == Format::A1R5G5B5 || f == Format::A4R4G4B4;
}

// Depth: the stored Z bits of each format and their conversion from [0, 1].
struct DepthLayout {
  uint32_t maxValue;  // largest Z
  uint32_t shift;     // where the Z bits sit in the stored word
  uint32_t zMask;     // the Z bits in place
};
DepthLayout depthLayout(Format f);

// z is clamped to [0, 1] and rounded to the nearest step of the format.
inline uint32_t depthToInt(Format f, float z) {
  float zc = clampDepth(z);
  switch (f) {
    case Format::Z16:
      return static_cast<uint32_t>(roundToInt(zc * 65535.0f));
    case Format::Z24X8:
    case Format::Z24S8:
      return static_cast<uint32_t>(roundToInt(zc * 16777215.0f));
    case Format::Z32:
      return static_cast<uint32_t>(std::nearbyint(static_cast<double>(zc) * 4294967295.0));
    default:
      return 0;
  }
}

inline uint32_t readDepth(Format f, const uint8_t* p) {
  if (f == Format::Z16) return load16(p);
  DepthLayout l = depthLayout(f);
  return (load32(p) & l.zMask) >> l.shift;
}

// Writes only the Z bits: stencil and X bits keep what they held.
inline void writeDepth(Format f, uint8_t* p, uint32_t z) {
  if (f == Format::Z16) {
    store16(p, static_cast<uint16_t>(z));
    return;
  }
  DepthLayout l = depthLayout(f);
  store32(p, (load32(p) & ~l.zMask) | ((z << l.shift) & l.zMask));
}

}  // namespace raster
