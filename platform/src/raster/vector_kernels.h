// Which draws the vector kernels take, and the kernels per instruction set. A
// draw qualifies when it looks like the demo's: stage 0 modulating its texture by
// the vertex colour (colour and alpha), stage 1 off, no specular, no alpha test,
// an 8-8-8-8, 5-6-5 or X-5-5-5 target (dithered or not), a texture that wraps a
// power-of-two size or clamps, and one of three blends. The colour may be
// constant or Gouraud.
#pragma once

#include "compiled_draw.h"

namespace raster {

enum class TexelKind : uint8_t { Argb8888, Rgb565, Argb4444, Argb1555 };
enum class BlendKind : uint8_t { Opaque, Add, Alpha };
enum class DepthKind : uint8_t { None, Z16, Z32Cell };
// 16-bit targets share one kernel: their layout (5-6-5 or X-5-5-5) and the
// rounding thresholds (dithered or nearest) are parameters of the draw.
enum class TargetKind : uint8_t { Argb8888, Packed16 };

struct KernelKey {
  TexelKind texel;
  Filter filter;
  BlendKind blend;
  DepthKind depth;
  TargetKind target;
};

// False when the draw needs the generic pipeline.
bool kernelKeyFor(const CompiledDraw& d, KernelKey& key);

SpanRoutine sse2Kernel(const KernelKey& key);
SpanRoutine avx2Kernel(const KernelKey& key);  // the processor must have AVX2
// Texture layouts the AVX2 gathers read correctly (they load whole aligned words).
bool avx2ReadsTexture(const TextureView& t);

}  // namespace raster
