// The vector kernels on AVX2, eight pixels at a time with hardware gathers. Only
// this file is compiled for AVX2 (by the pragmas below, after every include, so
// that no inline function shared with the rest of the program gets AVX2 code);
// it runs only where the processor reports AVX2.
#include "simd_bytes.h"
#include "vector_kernels.h"

#if defined(__x86_64__) || defined(_M_X64)

#include <immintrin.h>

#include <cstring>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace raster {
namespace {

struct V {
  using F = __m256;
  using I = __m256i;
  static constexpr int N = 8;

  static I splat(int32_t v) { return _mm256_set1_epi32(v); }
  static F splatF(float v) { return _mm256_set1_ps(v); }
  static I zero() { return _mm256_setzero_si256(); }
  static F zeroF() { return _mm256_setzero_ps(); }
  static I ramp() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }

  static I andI(I a, I b) { return _mm256_and_si256(a, b); }
  static I orI(I a, I b) { return _mm256_or_si256(a, b); }
  static I andNot(I a, I b) { return _mm256_andnot_si256(a, b); }  // ~a & b
  static I addI(I a, I b) { return _mm256_add_epi32(a, b); }
  static I subI(I a, I b) { return _mm256_sub_epi32(a, b); }
  static I slli(I a, int n) { return _mm256_slli_epi32(a, n); }
  static I srli(I a, int n) { return _mm256_srli_epi32(a, n); }
  static I srai(I a, int n) { return _mm256_srai_epi32(a, n); }
  static I sllVar(I a, uint32_t n) { return _mm256_sll_epi32(a, _mm_cvtsi32_si128(static_cast<int>(n))); }
  static I srlVar(I a, uint32_t n) { return _mm256_srl_epi32(a, _mm_cvtsi32_si128(static_cast<int>(n))); }
  static I gtI(I a, I b) { return _mm256_cmpgt_epi32(a, b); }
  static I eqI(I a, I b) { return _mm256_cmpeq_epi32(a, b); }
  static I select(I mask, I a, I b) { return _mm256_blendv_epi8(b, a, mask); }
  static I minI(I a, I b) { return _mm256_min_epi32(a, b); }
  static I maxI(I a, I b) { return _mm256_max_epi32(a, b); }
  static bool anyLane(I a) { return !_mm256_testz_si256(a, a); }

  static I mul16(I a, I b) { return _mm256_mullo_epi16(a, b); }
  static I add16(I a, I b) { return _mm256_add_epi16(a, b); }
  static I srli16(I a, int n) { return _mm256_srli_epi16(a, n); }
  static I addSaturate8(I a, I b) { return _mm256_adds_epu8(a, b); }

  static F addF(F a, F b) { return _mm256_add_ps(a, b); }
  static F subF(F a, F b) { return _mm256_sub_ps(a, b); }
  static F mulF(F a, F b) { return _mm256_mul_ps(a, b); }
  static F divF(F a, F b) { return _mm256_div_ps(a, b); }
  static F minF(F a, F b) { return _mm256_min_ps(a, b); }
  static F maxF(F a, F b) { return _mm256_max_ps(a, b); }
  static I truncate(F a) { return _mm256_cvttps_epi32(a); }
  static I roundToInt(F a) { return _mm256_cvtps_epi32(a); }
  static F toFloat(I a) { return _mm256_cvtepi32_ps(a); }
  static I gtF(F a, F b) { return _mm256_castps_si256(_mm256_cmp_ps(a, b, _CMP_GT_OQ)); }

  static I load32(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
  static void store32(void* p, I v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
  static I load16(const uint16_t* p) { return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))); }
  static void store16(uint16_t* p, I v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), pack16(v)); }

  static __m128i pack16(I v) { return _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)); }

  // The first n lanes only (n < N), touching no other byte. Built in registers
  // from whole loads: masked moves are slow on some processors, and small stores
  // read back as one vector stall.
  static I loadPartial32(const void* p, int n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    int count = 4 * n;
    __m128i lo = loadBytes(b, count < 16 ? count : 16);
    __m128i hi = count > 16 ? loadBytes(b + 16, count - 16) : _mm_setzero_si128();
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
  }
  static void storePartial32(void* p, I v, int n) {
    uint8_t* b = static_cast<uint8_t*>(p);
    int count = 4 * n;
    if (count > 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(b), _mm256_castsi256_si128(v));
      storeBytes(b + 16, _mm256_extracti128_si256(v, 1), count - 16);
    } else {
      storeBytes(b, _mm256_castsi256_si128(v), count);
    }
  }
  static I loadPartial16(const uint16_t* p, int n) {
    return _mm256_cvtepu16_epi32(loadBytes(reinterpret_cast<const uint8_t*>(p), 2 * n));
  }
  static void storePartial16(uint16_t* p, I v, int n) { storeBytes(reinterpret_cast<uint8_t*>(p), pack16(v), 2 * n); }

  // Two short runs as one vector: lanes 0..3 from a, 4..7 from b.
  static I halves(int32_t a, int32_t b) { return _mm256_setr_epi32(a, a, a, a, b, b, b, b); }
  static F halvesF(float a, float b) { return _mm256_setr_ps(a, a, a, a, b, b, b, b); }
  static I halfRamp() { return _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3); }
  // na, nb in 1..4: the first na lanes at a and nb at b, touching no other byte.
  static I loadHalves32(const void* a, int na, const void* b, int nb) {
    __m128i lo = loadBytes(static_cast<const uint8_t*>(a), 4 * na);
    __m128i hi = loadBytes(static_cast<const uint8_t*>(b), 4 * nb);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
  }
  static void storeHalves32(void* a, int na, void* b, int nb, I v) {
    storeBytes(static_cast<uint8_t*>(a), _mm256_castsi256_si128(v), 4 * na);
    storeBytes(static_cast<uint8_t*>(b), _mm256_extracti128_si256(v, 1), 4 * nb);
  }
  static I loadHalves16(const uint16_t* a, int na, const uint16_t* b, int nb) {
    __m128i lo = loadBytes(reinterpret_cast<const uint8_t*>(a), 2 * na);
    __m128i hi = loadBytes(reinterpret_cast<const uint8_t*>(b), 2 * nb);
    return _mm256_cvtepu16_epi32(_mm_unpacklo_epi64(lo, hi));
  }
  static void storeHalves16(uint16_t* a, int na, uint16_t* b, int nb, I v) {
    __m128i packed = pack16(v);
    storeBytes(reinterpret_cast<uint8_t*>(a), packed, 2 * na);
    storeBytes(reinterpret_cast<uint8_t*>(b), _mm_srli_si128(packed, 8), 2 * nb);
  }

  static constexpr bool kHasWindow = true;
  static I xorI(I a, I b) { return _mm256_xor_si256(a, b); }
  static I mulHigh16(I a, I b) { return _mm256_mulhi_epu16(a, b); }
  static I floorToInt(F a) { return _mm256_cvttps_epi32(_mm256_floor_ps(a)); }
  static int32_t firstLane(I a) { return _mm_cvtsi128_si32(_mm256_castsi256_si128(a)); }
  static int32_t lastLane(I a) { return _mm256_extract_epi32(a, 7); }
  static I broadcastFirst(I a) { return _mm256_broadcastd_epi32(_mm256_castsi256_si128(a)); }
  static bool noBitsOutside(I a, int32_t allowed) { return _mm256_testz_si256(a, _mm256_set1_epi32(~allowed)) != 0; }
  // Sixteen texels from p as two vectors of eight (16-bit texels zero-extended).
  template <int Bytes>
  static void loadWindow(const uint8_t* p, I& lo, I& hi) {
    if constexpr (Bytes == 4) {
      lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    } else {
      lo = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
      hi = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
    }
  }
  // Window element idx (0..15) per lane; bit 3 of idx picks the half.
  static I permuteWindow(I lo, I hi, I idx) {
    __m256 fromLo = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(lo, idx));
    __m256 fromHi = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(hi, idx));
    return _mm256_castps_si256(_mm256_blendv_ps(fromLo, fromHi, _mm256_castsi256_ps(_mm256_slli_epi32(idx, 28))));
  }

  static I rowOffsets(I y, int32_t pitch) { return _mm256_mullo_epi32(y, _mm256_set1_epi32(pitch)); }
  // 16-bit texels: reads the aligned 32-bit word holding each texel and shifts
  // the texel down; avx2ReadsTexture makes sure that word lies inside the texture.
  template <int Bytes>
  static I gather(const uint8_t* base, I rowOffsets, I x) {
    if constexpr (Bytes == 4) {
      I at = _mm256_add_epi32(rowOffsets, _mm256_slli_epi32(x, 2));
      return _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), at, 1);
    } else {
      I at = _mm256_add_epi32(rowOffsets, _mm256_slli_epi32(x, 1));
      I word = _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), _mm256_andnot_si256(_mm256_set1_epi32(3), at), 1);
      I shift = _mm256_slli_epi32(_mm256_and_si256(at, _mm256_set1_epi32(2)), 3);
      return _mm256_and_si256(_mm256_srlv_epi32(word, shift), _mm256_set1_epi32(0xFFFF));
    }
  }
};

#include "simd_kernels.h"

}  // namespace

SpanRoutine avx2Kernel(const KernelKey& key) { return pickTexturedKernel(key); }

}  // namespace raster

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

namespace raster {
SpanRoutine avx2Kernel(const KernelKey&) { return nullptr; }
}  // namespace raster

#endif
