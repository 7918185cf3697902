// The demonstration's full-screen passes as it draws them (depth-tested against
// a 16-bit Z-buffer, quads one pixel above and left of the target), and its
// clears, per depth format. Mode::Fast, one thread: per-pixel cost without the
// tile queue. Counter MP/s: megapixels per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "raster_bench_support.h"
#include "raster.h"

namespace {

using namespace raster;

void countPixels(benchmark::State& st, double pixels) {
  st.counters["MP/s"] =
      benchmark::Counter(pixels * 1e-6 * static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}

State demoQuadState(Filter filter, bool additive) {
  State s = texturedState(filter);
  s.zEnable = true;
  s.zFunc = Cmp::LessEqual;
  if (additive) {
    s.alphaBlend = true;
    s.srcBlend = Blend::One;
    s.destBlend = Blend::One;
  }
  return s;
}

// The screen quad in the grey the pass draws it with.
std::vector<Vertex> demoQuad(float w, float h, uint32_t grey, float z) {
  return screenQuad(w, h, 0xFF000000u | grey * 0x10101u, z);
}

const VectorLevel kLevels[] = {VectorLevel::Sse2, VectorLevel::Avx2, VectorLevel::Portable};
const char* const kLevelLabels[] = {"sse2", "best", "generic"};

// One pass: clear depth, draw the quad. range(0): 0 SSE2, 1 the best level, 2 no
// vector kernels (the generic pipeline). A 16-bit target is written dithered.
void demoPass(benchmark::State& st, int width, int height, Format textureFormat, int textureSize, Filter filter,
              bool additive, bool selfCopy, uint32_t grey, float z, Format targetFormat = Format::X8R8G8B8) {
  OwnedSurface target(width, height, targetFormat, 777), depth(width, height, Format::Z16, 777);
  OwnedSurface texture(textureSize, textureSize, textureFormat, 777);
  Rasterizer r(Mode::Fast);
  r.limitVectorLevel(kLevels[st.range(0)]);
  r.setTarget(target.surface, depth.surface);
  std::vector<Vertex> quad = demoQuad(static_cast<float>(width), static_cast<float>(height), grey, z);
  const Surface* textures[2] = {selfCopy ? &target.surface : &texture.surface, nullptr};
  State s = demoQuadState(filter, additive);
  s.dither = targetFormat == Format::R5G6B5;
  Draw d;
  d.vertices = quad.data();
  d.vertexCount = static_cast<uint32_t>(quad.size());
  for (auto _ : st) {
    r.clear(nullptr, 0, ClearZ, 0, 1.0f, 0);
    r.draw(s, textures, d);
    r.flush();
  }
  countPixels(st, double(width) * height);
  st.SetLabel(kLevelLabels[st.range(0)]);
}

// The fade copy: the 512 x 512 render texture point-sampled onto itself at 220/255.
void BM_DemoFadeCopy(benchmark::State& st) {
  demoPass(st, 512, 512, Format::X8R8G8B8, 512, Filter::Point, false, true, 220, 0.998f);
}
// The trail: the render texture stretched bilinearly over 640 x 480 and added.
void BM_DemoTrail(benchmark::State& st) {
  demoPass(st, 640, 480, Format::X8R8G8B8, 512, Filter::Linear, true, false, 255, 0.999f);
}
// The background: a 256 x 256 5-6-5 texture stretched over 640 x 480, opaque.
void BM_DemoBackground(benchmark::State& st) {
  demoPass(st, 640, 480, Format::R5G6B5, 256, Filter::Linear, false, false, 255, 0.9999f);
}
// The same two on a 16-bit (5-6-5) screen, as a 16-bit display mode draws them.
void BM_DemoTrail16(benchmark::State& st) {
  demoPass(st, 640, 480, Format::R5G6B5, 512, Filter::Linear, true, false, 255, 0.999f, Format::R5G6B5);
}
void BM_DemoBackground16(benchmark::State& st) {
  demoPass(st, 640, 480, Format::R5G6B5, 256, Filter::Linear, false, false, 255, 0.9999f, Format::R5G6B5);
}

// Clears of a 640 x 480 target. range(0): the depth format; range(1): flags.
void BM_Clear(benchmark::State& st) {
  const Format formats[] = {Format::Z16, Format::Z24X8, Format::Z32, Format::Z24S8};
  Format depthFormat = formats[st.range(0)];
  uint32_t flags = static_cast<uint32_t>(st.range(1));
  OwnedSurface target(640, 480, Format::X8R8G8B8, 777), depth(640, 480, depthFormat, 777);
  Rasterizer r(Mode::Fast);
  r.setTarget(target.surface, depth.surface);
  for (auto _ : st) {
    r.clear(nullptr, 0, flags, 0x00203040u, 0.5f, 0x11);
    r.flush();
  }
  countPixels(st, 640.0 * 480.0);
  const char* names[] = {"Z16", "Z24X8", "Z32", "Z24S8"};
  st.SetLabel(names[st.range(0)]);
}

}  // namespace

BENCHMARK(BM_DemoFadeCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoTrail)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoBackground)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoTrail16)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoBackground16)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
// Flags: 2 Z, 4 stencil, 6 both, 1 colour only.
BENCHMARK(BM_Clear)
    ->Args({0, 2})
    ->Args({1, 2})
    ->Args({2, 2})
    ->Args({3, 2})
    ->Args({3, 4})
    ->Args({3, 6})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond);
