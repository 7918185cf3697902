// Chooses the vector kernel for a compiled draw, and the instruction set.
#include <atomic>
#include <cstdint>

#include "vector_kernels.h"

namespace raster {
namespace {

// Accepts the two arguments in either order, since a product does not depend on it. The match is
// exact, so any other argument value is refused.
bool isArgPair(uint8_t a, uint8_t b) {
  return (a == ArgTexture && b == ArgDiffuse) || (a == ArgDiffuse && b == ArgTexture);
}

// Formats with and without alpha share a kind because their colour bits sit in the same places;
// the kernels OR in the draw's texAlphaOr to fill a missing alpha.
bool texelKindOf(Format f, TexelKind& kind) {
  switch (f) {
    case Format::X8R8G8B8:
    case Format::A8R8G8B8: kind = TexelKind::Argb8888; return true;
    case Format::R5G6B5: kind = TexelKind::Rgb565; return true;
    case Format::A4R4G4B4: kind = TexelKind::Argb4444; return true;
    case Format::X1R5G5B5:
    case Format::A1R5G5B5: kind = TexelKind::Argb1555; return true;
    default: return false;
  }
}

bool blendKindOf(const State& s, BlendKind& kind) {
  // One and Zero give source * 1 + target * 0, which is the source itself, so this pair counts as
  // opaque.
  if (!s.alphaBlend || (s.srcBlend == Blend::One && s.destBlend == Blend::Zero)) kind = BlendKind::Opaque;
  else if (s.srcBlend == Blend::One && s.destBlend == Blend::One) kind = BlendKind::Add;
  else if (s.srcBlend == Blend::SrcAlpha && s.destBlend == Blend::InvSrcAlpha) kind = BlendKind::Alpha;
  else return false;
  return true;
}

// v & (v - 1) clears the lowest set bit: 64 & 63 is 0, while 48 & 47 leaves 32.
bool isPowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// The kernels wrap with a bit mask, which equals the remainder only for power-of-two sizes.
// Clamping works for any size.
bool addressingFits(Address mode, int32_t size) {
  return mode == Address::Clamp || (mode == Address::Wrap && isPowerOfTwo(size));
}

}  // namespace

// Returns false when the draw needs something the kernels do not handle. The key may then be
// partly filled and must not be used.
bool kernelKeyFor(const CompiledDraw& d, KernelKey& key) {
  const State& s = d.state;
  const StageState& st = s.stage[0];
  if (st.colorOp != TexOp::Modulate || !isArgPair(st.colorArg1, st.colorArg2)) return false;
  if (st.alphaOp != TexOp::Modulate || !isArgPair(st.alphaArg1, st.alphaArg2)) return false;
  if (s.stage[1].colorOp != TexOp::Disable || s.specular || s.alphaTest) return false;
  const TextureView& t = d.textures[0];
  if (!t.valid || !texelKindOf(t.format, key.texel)) return false;
  if (!addressingFits(d.samplers[0].addressU, t.width) || !addressingFits(d.samplers[0].addressV, t.height)) return false;
  // Texel offsets are 32-bit in the gathers.
  int64_t extent = static_cast<int64_t>(t.height) * (t.pitch < 0 ? -static_cast<int64_t>(t.pitch) : t.pitch);
  // For example, a pitch of 8192 bytes and 131072 rows make exactly 2^30 and are refused.
  if (extent >= (int64_t{1} << 30)) return false;
  Format target = d.target.colour.format;
  // Both 16-bit layouts share one kind, because the kernels take the red shift and green width
  // from the draw's parameters.
  if (target == Format::X8R8G8B8 || target == Format::A8R8G8B8) key.target = TargetKind::Argb8888;
  else if (target == Format::R5G6B5 || target == Format::X1R5G5B5) key.target = TargetKind::Packed16;
  else return false;
  if (!blendKindOf(s, key.blend)) return false;
  key.filter = d.samplers[0].filter;
  key.depth = DepthKind::None;
  if (d.depthActive) {
    switch (d.target.depth.format) {
      case Format::Z16: key.depth = DepthKind::Z16; break;
      case Format::Z24X8:
      case Format::Z24S8: key.depth = DepthKind::Z32Cell; break;
      default: return false;  // 32-bit Z converts through doubles
    }
  }
  return true;
}

// The 16-bit gather reads the aligned 32-bit word around a texel. With an odd width of 5 the last
// texel starts at byte 8 of a 10-byte row, and its word would run to byte 11, past the row.
bool avx2ReadsTexture(const TextureView& t) {
  if (t.bytesPerTexel == 4) return true;
  bool aligned = (reinterpret_cast<uintptr_t>(t.bits) & 3) == 0 && (t.pitch & 3) == 0;
  return aligned && (t.width & 1) == 0;
}

namespace {

VectorLevel processorVectorLevel() {
#if defined(__x86_64__) || defined(_M_X64)
  static const VectorLevel best = __builtin_cpu_supports("avx2") ? VectorLevel::Avx2 : VectorLevel::Sse2;
  return best;
#elif defined(__wasm_simd128__)
  // WebAssembly SIMD runs the SSE2 kernels: the compiler maps their intrinsics.
  return VectorLevel::Sse2;
#else
  return VectorLevel::Portable;
#endif
}

// Set once at start-up (VANTREL_VECTOR), before any device draws; -1: not forced.
std::atomic<int> forcedLevel{-1};

}  // namespace

VectorLevel bestVectorLevel() {
  int forced = forcedLevel.load(std::memory_order_relaxed);
  return forced >= 0 ? static_cast<VectorLevel>(forced) : processorVectorLevel();
}

bool forceVectorLevel(VectorLevel level) {
  // Refuses a level the processor cannot run and leaves the previous setting in place.
  if (level > processorVectorLevel()) return false;
  forcedLevel.store(static_cast<int>(level), std::memory_order_relaxed);
  return true;
}

// A null result means that no vector kernel fits the draw. A texture the AVX2 gathers cannot read
// falls through to the SSE2 kernel, even when the level allows AVX2.
SpanRoutine selectVectorKernel(const CompiledDraw& d, VectorLevel level) {
  KernelKey key;
  if (!kernelKeyFor(d, key)) return nullptr;
  if (level >= VectorLevel::Avx2 && avx2ReadsTexture(d.textures[0])) return avx2Kernel(key);
  if (level >= VectorLevel::Sse2) return sse2Kernel(key);
  return nullptr;
}

}  // namespace raster
