// The 8-bit colour arithmetic and the float-to-integer conversions that every
// path of the rasterizer shares. The reference path calls these per pixel; the
// vector kernels reproduce them lane by lane, so any change here must be mirrored
// in simd_kernels.h (the differential tests will say so if it is not).
#pragma once

#include <cmath>
#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace raster {

// a * b / 255, exactly rounded. 255 is odd, so a * b / 255 never ends in .5 and
// "round half up" is plain rounding. The shift form equals (a * b + 127) / 255 for
// every a, b in 0..255 (the tests check all 65536 pairs).
inline uint32_t mul255(uint32_t a, uint32_t b) {
  uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

inline uint32_t saturate255(uint32_t v) { return v > 255 ? 255 : v; }

inline uint32_t channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }
inline uint32_t alphaOf(uint32_t argb) { return argb >> 24; }
inline uint32_t packArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// One step of bilinear filtering on one channel; w is the weight of b in 1/256.
// The sum never exceeds 255 * 256 + 128, so it fits 16 bits (the vector kernels
// rely on that).
inline uint32_t lerp256(uint32_t a, uint32_t b, uint32_t w) {
  return (a * (256 - w) + b * w + 128) >> 8;
}

// max/min with the SSE semantics (the second operand wins when either is NaN), so
// that NaN attributes clamp to the same value on every path.
inline float maxSse(float a, float b) { return a > b ? a : b; }
inline float minSse(float a, float b) { return a < b ? a : b; }

// Round to nearest even, as cvtps2dq does; x must already be in int32 range.
// (nearbyint is a library call without SSE4.1; the conversion instruction is not.)
inline int32_t roundToInt(float x) {
#if defined(__x86_64__) || defined(_M_X64)
  return _mm_cvtss_si32(_mm_set_ss(x));
#else
  return static_cast<int32_t>(std::nearbyint(x));
#endif
}

inline int32_t roundToInt(double x) {
#if defined(__x86_64__) || defined(_M_X64)
  return _mm_cvtsd_si32(_mm_set_sd(x));
#else
  return static_cast<int32_t>(std::nearbyint(x));
#endif
}

// floor(x) for x in int32 range, built the way the vector code builds it
// (truncate, then step down where truncation went up).
inline int32_t floorToInt(float x) {
  int32_t t = static_cast<int32_t>(x);
  return static_cast<float>(t) > x ? t - 1 : t;
}

// Texture and colour values can be anything the vertices say (NaN, infinities,
// rhw 0): everything is clamped into a range the conversions accept first.
constexpr float kTexelCoordLimit = 1073741824.0f;  // 2^30, in 1/256 texel

inline float clampTexelCoord(float s) {
  return minSse(maxSse(s, -kTexelCoordLimit), kTexelCoordLimit);
}

inline uint32_t colourToByte(float c) {
  return static_cast<uint32_t>(roundToInt(minSse(maxSse(c, 0.0f), 255.0f)));
}

inline float clampDepth(float z) { return minSse(maxSse(z, 0.0f), 1.0f); }

}  // namespace raster
