// The vector kernels on SSE2, four pixels at a time: the x86-64 baseline, so
// always available there. Gathers are scalar loads.
#include "simd_bytes.h"
#include "vector_kernels.h"

#if defined(__x86_64__) || defined(_M_X64) || defined(__wasm_simd128__)

#include <emmintrin.h>

#include <cstring>

namespace raster {
namespace {

// Supplies static, stateless operations on four 32-bit lanes, plus the entry point that turns a
// kernel key into a span routine. simd_kernels.h is included after the struct and inside the same
// anonymous namespace, so its code can use these operations and stays local to this translation
// unit. Pixels of 16 bits are widened to 32-bit lanes on load and packed again on store.
// Comparisons yield lanes of all ones or all zeros, the form the selecting and testing helpers
// rely on.
struct V {
  using F = __m128;
  using I = __m128i;
  static constexpr int N = 4;

  static I splat(int32_t v) { return _mm_set1_epi32(v); }
  static F splatF(float v) { return _mm_set1_ps(v); }
  static I zero() { return _mm_setzero_si128(); }
  static F zeroF() { return _mm_setzero_ps(); }
  static I ramp() { return _mm_setr_epi32(0, 1, 2, 3); }

  static I andI(I a, I b) { return _mm_and_si128(a, b); }
  static I orI(I a, I b) { return _mm_or_si128(a, b); }
  static I andNot(I a, I b) { return _mm_andnot_si128(a, b); }  // ~a & b
  static I addI(I a, I b) { return _mm_add_epi32(a, b); }
  static I subI(I a, I b) { return _mm_sub_epi32(a, b); }
  static I slli(I a, int n) { return _mm_slli_epi32(a, n); }
  static I srli(I a, int n) { return _mm_srli_epi32(a, n); }
  static I srai(I a, int n) { return _mm_srai_epi32(a, n); }
  // One count applies to every lane, and a count of 32 or more gives zero.
  static I sllVar(I a, uint32_t n) { return _mm_sll_epi32(a, _mm_cvtsi32_si128(static_cast<int>(n))); }
  static I srlVar(I a, uint32_t n) { return _mm_srl_epi32(a, _mm_cvtsi32_si128(static_cast<int>(n))); }
  static I gtI(I a, I b) { return _mm_cmpgt_epi32(a, b); }
  static I eqI(I a, I b) { return _mm_cmpeq_epi32(a, b); }
  // Works bit by bit, so a mask lane must be all ones or all zeros; anything else mixes a and b.
  static I select(I mask, I a, I b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
  // SSE2 has no 32-bit integer min or max, so both come from a signed compare.
  static I minI(I a, I b) { return select(_mm_cmpgt_epi32(a, b), b, a); }
  static I maxI(I a, I b) { return select(_mm_cmpgt_epi32(a, b), a, b); }
  // Tests the top bit of each byte, so it needs a compare mask: a lane holding plain 1 counts as
  // empty.
  static bool anyLane(I a) { return _mm_movemask_epi8(a) != 0; }

  static I mul16(I a, I b) { return _mm_mullo_epi16(a, b); }
  static I add16(I a, I b) { return _mm_add_epi16(a, b); }
  static I srli16(I a, int n) { return _mm_srli_epi16(a, n); }
  static I addSaturate8(I a, I b) { return _mm_adds_epu8(a, b); }

  static F addF(F a, F b) { return _mm_add_ps(a, b); }
  static F subF(F a, F b) { return _mm_sub_ps(a, b); }
  static F mulF(F a, F b) { return _mm_mul_ps(a, b); }
  static F divF(F a, F b) { return _mm_div_ps(a, b); }
  // If either operand is NaN, min and max return b, so operand order matters.
  static F minF(F a, F b) { return _mm_min_ps(a, b); }
  static F maxF(F a, F b) { return _mm_max_ps(a, b); }
  static I truncate(F a) { return _mm_cvttps_epi32(a); }
  // Follows the current rounding mode; under the default, ties go to even, so 2.5 gives 2 and 3.5
  // gives 4.
  static I roundToInt(F a) { return _mm_cvtps_epi32(a); }
  static F toFloat(I a) { return _mm_cvtepi32_ps(a); }
  static I gtF(F a, F b) { return _mm_castps_si128(_mm_cmpgt_ps(a, b)); }

  static I load32(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
  static void store32(void* p, I v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
  static I load16(const uint16_t* p) { return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero()); }
  // No unsigned 32-to-16 pack before SSE4.1: pack16 biases into signed range and back.
  static void store16(uint16_t* p, I v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), pack16(v)); }

  // The signed pack would clamp 65535 to 32767. Biased, 65535 becomes 32767, survives, and the xor
  // restores 65535. Values just outside the range clamp: 70000 gives 65535, -1 gives 0. The four
  // results appear in both halves of the register.
  static I pack16(I v) {
    I bias = _mm_set1_epi32(0x8000);
    I packed = _mm_packs_epi32(_mm_sub_epi32(v, bias), _mm_sub_epi32(v, bias));
    return _mm_xor_si128(packed, _mm_set1_epi16(static_cast<short>(0x8000)));
  }

  // The first n lanes only (n < N), touching no other byte. Built in registers
  // from whole loads (no small stores read back as one vector).
  static I loadPartial32(const void* p, int n) { return loadBytes(static_cast<const uint8_t*>(p), 4 * n); }
  static void storePartial32(void* p, I v, int n) { storeBytes(static_cast<uint8_t*>(p), v, 4 * n); }
  static I loadPartial16(const uint16_t* p, int n) {
    return _mm_unpacklo_epi16(loadBytes(reinterpret_cast<const uint8_t*>(p), 2 * n), zero());
  }
  static void storePartial16(uint16_t* p, I v, int n) { storeBytes(reinterpret_cast<uint8_t*>(p), pack16(v), 2 * n); }

  // Two short runs as one vector: lanes 0..1 from a, 2..3 from b.
  static I halves(int32_t a, int32_t b) { return _mm_setr_epi32(a, a, b, b); }
  static F halvesF(float a, float b) { return _mm_setr_ps(a, a, b, b); }
  static I halfRamp() { return _mm_setr_epi32(0, 1, 0, 1); }
  // na, nb in 1..2: the first na lanes at a and nb at b, touching no other byte.
  static I loadHalves32(const void* a, int na, const void* b, int nb) {
    // Only the low 8 bytes of each load are kept, hence the limit of two lanes per run.
    return _mm_unpacklo_epi64(loadBytes(static_cast<const uint8_t*>(a), 4 * na),
                              loadBytes(static_cast<const uint8_t*>(b), 4 * nb));
  }
  static void storeHalves32(void* a, int na, void* b, int nb, I v) {
    storeBytes(static_cast<uint8_t*>(a), v, 4 * na);
    storeBytes(static_cast<uint8_t*>(b), _mm_unpackhi_epi64(v, v), 4 * nb);
  }
  static I loadHalves16(const uint16_t* a, int na, const uint16_t* b, int nb) {
    // A run is at most 4 bytes here, so joining the low 32-bit units puts a0 a1 b0 b1 in the low
    // half, ready to widen.
    I both = _mm_unpacklo_epi32(loadBytes(reinterpret_cast<const uint8_t*>(a), 2 * na),
                                loadBytes(reinterpret_cast<const uint8_t*>(b), 2 * nb));
    return _mm_unpacklo_epi16(both, zero());
  }
  static void storeHalves16(uint16_t* a, int na, uint16_t* b, int nb, I v) {
    I packed = pack16(v);
    storeBytes(reinterpret_cast<uint8_t*>(a), packed, 2 * na);
    // After packing, lanes 2..3 sit at bytes 4..7, so a 4-byte shift brings them to the bottom.
    storeBytes(reinterpret_cast<uint8_t*>(b), _mm_srli_si128(packed, 4), 2 * nb);
  }

  // No variable permute before SSSE3/AVX2: texels always come from scalar loads.
  static constexpr bool kHasWindow = false;
  static I xorI(I a, I b) { return _mm_xor_si128(a, b); }
  static I mulHigh16(I a, I b) { return _mm_mulhi_epu16(a, b); }
  // Truncation rounds negatives up; the compare mask, being -1, corrects that. For -1.5, t is -1,
  // and -1 > -1.5 adds -1, giving -2. Inputs must fit in int32.
  static I floorToInt(F a) {
    I t = _mm_cvttps_epi32(a);
    return _mm_add_epi32(t, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(t), a)));
  }
  static int32_t firstLane(I a) { return _mm_cvtsi128_si32(a); }
  static int32_t lastLane(I a) { return _mm_cvtsi128_si32(_mm_shuffle_epi32(a, 0xFF)); }
  static I broadcastFirst(I a) { return _mm_shuffle_epi32(a, 0); }
  static bool noBitsOutside(I a, int32_t allowed) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_andnot_si128(_mm_set1_epi32(allowed), a), zero())) == 0xFFFF;
  }
  // Placeholders: this writes neither output and permuteWindow returns the indices themselves, so
  // test kHasWindow before using either result.
  template <int Bytes>
  static void loadWindow(const uint8_t*, I&, I&) {}
  static I permuteWindow(I, I, I idx) { return idx; }

  // SSE2 lacks a 32-bit low multiply, so lanes are multiplied as scalars. Each product must fit in
  // int32.
  static I rowOffsets(I y, int32_t pitch) {
    alignas(16) int32_t ys[N];
    _mm_store_si128(reinterpret_cast<__m128i*>(ys), y);
    for (int32_t& v : ys) v *= pitch;
    return _mm_load_si128(reinterpret_cast<const __m128i*>(ys));
  }
  // Coordinates are not clamped, so all four lanes must address readable texels, even lanes whose
  // result is discarded.
  template <int Bytes>
  static I gather(const uint8_t* base, I rowOffsets, I x) {
    alignas(16) int32_t xs[N], rows[N], out[N];
    _mm_store_si128(reinterpret_cast<__m128i*>(xs), x);
    _mm_store_si128(reinterpret_cast<__m128i*>(rows), rowOffsets);
    for (int i = 0; i < N; ++i) {
      // Widening before the multiply keeps the offset from overflowing 32 bits on 64-bit targets.
      // With row offset 4096, x = 3 and Bytes = 4, the texel is at base + 4108.
      const uint8_t* p = base + static_cast<intptr_t>(rows[i]) + static_cast<intptr_t>(xs[i]) * Bytes;
      if constexpr (Bytes == 4) {
        // memcpy permits texels at unaligned addresses.
        std::memcpy(&out[i], p, 4);
      } else {
        uint16_t v;
        std::memcpy(&v, p, 2);
        out[i] = v;
      }
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(out));
  }
};

#include "simd_kernels.h"

}  // namespace

SpanRoutine sse2Kernel(const KernelKey& key) { return pickTexturedKernel(key); }

}  // namespace raster

#else

namespace raster {
// Also chosen for 32-bit x86, which the condition above does not admit. Callers must check for
// null before calling the result.
SpanRoutine sse2Kernel(const KernelKey&) { return nullptr; }
}  // namespace raster

#endif
