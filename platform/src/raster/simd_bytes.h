// Partial vector loads and stores for the vector kernels: the first `count`
// bytes of a 16-byte vector, read or written without touching any other byte
// (the rest of a row may belong to another thread, or lie past the surface).
// Plain SSE2, so both instruction-set files share them; included before the
// AVX2 file switches its target, so no copy of them is compiled for AVX2 alone.
#pragma once

#if defined(__x86_64__) || defined(_M_X64) || defined(__wasm_simd128__)

#include <emmintrin.h>

#include <cstdint>

#include "pixel_format.h"

namespace raster {

// The first `count` bytes (0..16) at p, the rest zero.
inline __m128i loadBytes(const uint8_t* p, int count) {
  if (count >= 16) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  if (count > 8) {
    return _mm_set_epi64x(static_cast<long long>(loadFirstBytes(p + 8, count - 8)), static_cast<long long>(load64(p)));
  }
  return _mm_cvtsi64_si128(static_cast<long long>(loadFirstBytes(p, count)));
}

// Stores the first `count` bytes (0..16) of v at p.
inline void storeBytes(uint8_t* p, __m128i v, int count) {
  if (count >= 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  } else if (count > 8) {
    store64(p, static_cast<uint64_t>(_mm_cvtsi128_si64(v)));
    storeFirstBytes(p + 8, static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v))), count - 8);
  } else {
    storeFirstBytes(p, static_cast<uint64_t>(_mm_cvtsi128_si64(v)), count);
  }
}

}  // namespace raster

#endif
