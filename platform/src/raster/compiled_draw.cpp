/*
 * Compiles a draw's state into a CompiledDraw and fills triangles with it. compileDraw() first
 * stores the state, target, textures and samplers, because the later steps are given nothing but
 * the draw itself, and then picks the span routines. fastFillTriangle() leaves the compiled draw
 * unchanged: it walks a triangle and passes its spans to the routine chosen for it.
 */
#include "compiled_draw.h"

#include <algorithm>

namespace raster {
namespace {

bool isPowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// narrowChannel's threshold, per pixel of the 4 x 4 pattern.
void fillRoundingRows(CompiledDraw& d) {
  for (int y = 0; y < 4; ++y) {
    for (int j = 0; j < 16; ++j) {
      uint32_t dither = ditherThreshold(d.state.dither, j, y);
      int32_t threshold = static_cast<int32_t>(dither == kNoDither ? 127u : dither * 16u + 8u);
      // A dither value of 3 gives 3 * 16 + 8 = 56, stored as 0x00380038.
      d.roundingRows[y][j] = threshold | (threshold << 16);
    }
  }
}

void fillKernelParams(CompiledDraw& d) {
  KernelParams& k = d.kernel;
  const TextureView& t = d.textures[0];
  const SamplerState& s = d.samplers[0];
  if (t.valid) {
    k.texels = t.bits;
    k.texPitch = t.pitch;
    k.texWidth = t.width;
    k.texHeight = t.height;
    // Wrapping a power-of-two size is a mask; clamping is a mask of all ones
    // followed by the clamp both modes share.
    k.wrapMaskU = s.addressU == Address::Wrap && isPowerOfTwo(t.width) ? t.width - 1 : -1;
    // For a height of 64 the mask is 63: row 70 becomes 6 and row -1 becomes 63.
    k.wrapMaskV = s.addressV == Address::Wrap && isPowerOfTwo(t.height) ? t.height - 1 : -1;
    k.texScaleU = static_cast<float>(t.width) * 256.0f;
    k.texScaleV = static_cast<float>(t.height) * 256.0f;
    k.texAlphaOr = t.format == Format::X8R8G8B8 || t.format == Format::R5G6B5 || t.format == Format::X1R5G5B5
                       ? 0xFF000000u
                       : 0u;
  }
  k.targetAlphaOr = d.target.colour.format == Format::X8R8G8B8 ? 0xFF000000u : 0u;
  // The defaults describe 5-6-5. Here a green of 16 widens to (16 << 3) | (16 >> 2) = 132, and 31
  // to 255.
  if (d.target.colour.format == Format::X1R5G5B5) {
    k.redShift = 10;
    k.greenMax = 31;
    k.greenWiden = 3;
    k.greenRefill = 2;
    k.topBits = 0x8000;
  }
  if (d.depthActive) {
    DepthLayout l = depthLayout(d.target.depth.format);
    k.depthScale = static_cast<float>(l.maxValue);
    k.depthShift = l.shift;
    k.depthMask = l.zMask;
    Cmp f = d.state.zFunc;
    // Trying the comparison on 0 and 1 yields the masks: less-or-equal gives -1, -1, 0.
    k.lessMask = comparePasses(f, 0, 1) ? -1 : 0;
    k.equalMask = comparePasses(f, 1, 1) ? -1 : 0;
    k.greaterMask = comparePasses(f, 1, 0) ? -1 : 0;
    k.writeMask = d.state.zWrite ? -1 : 0;
  }
  if (isNarrowColourFormat(d.target.colour.format)) fillRoundingRows(d);
}

}  // namespace

void compileDraw(CompiledDraw& d, const State& state, const TextureView textures[2], const DrawTarget& target,
                 VectorLevel level) {
  d.state = state;
  d.target = target;
  for (int i = 0; i < 2; ++i) {
    d.textures[i] = textures[i];
    d.samplers[i] = samplerStateOf(state.stage[i]);
  }
  std::fill(d.textureFactor, d.textureFactor + kChunk, state.textureFactor);
  d.depthActive = state.zEnable && target.hasDepth;
  d.readsSpecular = readsSpecular(state);
  compileChunkProgram(d);
  // fillKernelParams() skips fields that do not apply, so values from an earlier use must go
  // first.
  d.kernel = KernelParams{};
  fillKernelParams(d);
  SpanRoutine kernel = level == VectorLevel::Portable ? nullptr : selectVectorKernel(d, level);
  for (int i = 0; i < 4; ++i) d.routines[i] = kernel != nullptr && (i & 2) == 0 ? kernel : &genericSpans;
}

void fastFillTriangle(const CompiledDraw& d, const Triangle& t, const ClipRect& clip) {
  constexpr int kBatch = 32;
  Span spans[kBatch];
  SpanWalker walker(t, clip);
  // Chosen once, since it depends on the triangle and not on its spans.
  SpanRoutine routine = routineFor(d, t);
  for (int n = walker.next(spans, kBatch); n > 0; n = walker.next(spans, kBatch)) routine(d, t, spans, n);
}

}  // namespace raster
