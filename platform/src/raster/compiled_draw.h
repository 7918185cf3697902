// A draw's state compiled once into what the fast path's loops need: resolved
// textures and target, the parameters of the vector kernels, and for each kind
// of triangle the span routine to run (a specialised vector kernel where one
// fits, the generic chunk pipeline otherwise).
#pragma once

#include <cstdint>

#include "draw_target.h"
#include "pixel_pipeline.h"
#include "raster.h"
#include "span_walker.h"
#include "triangle_setup.h"

namespace raster {

struct CompiledDraw;

// Shades `count` spans of one triangle.
using SpanRoutine = void (*)(const CompiledDraw& draw, const Triangle& t, const Span* spans, int count);

// ---- The generic chunk pipeline: each step a function chosen at compile time,
// each run over a chunk of up to kChunk pixels of one span.
constexpr int kChunk = 8;

struct Chunk {
  int32_t x, y, count;
  uint32_t live;  // bit i: pixel x + i is still being drawn
  float u[kChunk], v[kChunk], z[kChunk];
  uint32_t diffuse[kChunk], specular[kChunk];
  uint32_t texel[2][kChunk];
  uint32_t colour[kChunk];
};

struct ArgInputs {
  const uint32_t* diffuse;
  const uint32_t* current;
  const uint32_t* texel;
  const uint32_t* specular;
  const uint32_t* factor;  // the texture factor, repeated
};

using SampleStep = void (*)(const TextureView& t, const float* u, const float* v, uint32_t* out, int n);
using ArgStep = void (*)(const ArgInputs& in, uint32_t* out, int n);
using OpStep = void (*)(const uint32_t* a, const uint32_t* b, uint32_t* out, int n);
using AlphaTestStep = uint32_t (*)(const uint32_t* colour, uint32_t reference, uint32_t live, int n);
using DepthStep = uint32_t (*)(uint8_t* depth, const float* z, uint32_t live, int n);
using ReadStep = void (*)(const uint8_t* pixels, uint32_t* out, int n);
using FactorStep = void (*)(const uint32_t* src, const uint32_t* dst, uint32_t* factors, int n);
using WriteStep = void (*)(uint8_t* pixels, int32_t x, int32_t y, const uint32_t* colour, uint32_t live, int n);

struct StageSteps {
  ArgStep colourArg1, colourArg2, alphaArg1, alphaArg2;
  OpStep colourOp;
  OpStep alphaOp;  // null: alpha comes from the current colour
};

struct ChunkProgram {
  SampleStep sample[2] = {nullptr, nullptr};  // null: the stage reads no texture (white)
  StageSteps stages[2] = {};
  int stageCount = 0;
  bool addSpecular = false;
  AlphaTestStep alphaTest = nullptr;
  DepthStep depth = nullptr;
  ReadStep readTarget = nullptr;  // null: no blending
  FactorStep sourceFactor = nullptr, destFactor = nullptr;
  WriteStep write = nullptr;
};

void compileChunkProgram(CompiledDraw& draw);
void genericSpans(const CompiledDraw& draw, const Triangle& t, const Span* spans, int count);

// ---- Parameters of the vector kernels (see simd_kernels.h).
struct KernelParams {
  // texture: byte offsets, addressing as (i & wrapMask) clamped to 0..size-1
  const uint8_t* texels = nullptr;
  int32_t texPitch = 0;
  int32_t texWidth = 0, texHeight = 0;
  int32_t wrapMaskU = -1, wrapMaskV = -1;
  float texScaleU = 0.0f, texScaleV = 0.0f;  // size * 256
  uint32_t texAlphaOr = 0;                   // forces alpha of X formats to opaque
  // target
  uint32_t targetAlphaOr = 0;
  // 16-bit targets: red at bit redShift (11 or 10) and green of greenMax (63 or
  // 31) steps, widened as (g << greenWiden) | (g >> greenRefill); topBits are the
  // X bit written as one.
  uint32_t redShift = 11;
  int32_t greenMax = 63;
  uint32_t greenWiden = 2, greenRefill = 4;
  int32_t topBits = 0;
  // depth: compare as (less & lessMask) | (equal & equalMask) | (greater & greaterMask)
  float depthScale = 0.0f;
  uint32_t depthShift = 0, depthMask = 0;
  int32_t lessMask = 0, equalMask = 0, greaterMask = 0, writeMask = 0;
};

struct CompiledDraw {
  State state;
  DrawTarget target;
  TextureView textures[2];
  SamplerState samplers[2];
  uint32_t textureFactor[kChunk];
  bool depthActive = false;
  bool readsSpecular = false;  // specular colour affects the result
  // Index: 1 when the diffuse colour varies over the triangle, + 2 when the
  // specular colour varies and matters.
  SpanRoutine routines[4] = {};
  ChunkProgram generic;
  KernelParams kernel;
  // 16-bit targets: the rounding threshold for narrowing a channel at row y & 3
  // and column j & 3 (j 0..15, so that N lanes from any column load as one
  // vector), in both 16-bit halves: 127 (nearest) or the ordered dither's.
  int32_t roundingRows[4][16] = {};
};

// Which vector kernels the fast path may use: the best the processor has, or
// fewer (the tests run every level against the reference).
VectorLevel bestVectorLevel();

void compileDraw(CompiledDraw& out, const State& state, const TextureView textures[2], const DrawTarget& target,
                 VectorLevel level);

inline SpanRoutine routineFor(const CompiledDraw& d, const Triangle& t) {
  int index = (t.diffuseConstant ? 0 : 1) + (d.readsSpecular && !t.specularConstant ? 2 : 0);
  return d.routines[index];
}

// Fills the part of `t` inside `clip` (already inside the target's clip).
void fastFillTriangle(const CompiledDraw& d, const Triangle& t, const ClipRect& clip);

// The vector kernel for this draw at `level`, or null. Kernels take constant and
// Gouraud colours; a varying specular colour that matters takes the generic path.
SpanRoutine selectVectorKernel(const CompiledDraw& d, VectorLevel level);

}  // namespace raster
