// Rasterizer throughput for the demo's kinds of pixels, on one thread (Mode::Fast)
// and on every core (Mode::FastParallel), at 1024 x 768 X8R8G8B8, beside a memcpy
// of the same target in the same run. Counters: MP/s (megapixels written per
// second), Mtri/s (millions of triangles per second), GB/s for memcpy.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "raster_bench_support.h"
#include "raster.h"

namespace {

using namespace raster;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

Mode modeOf(const benchmark::State& st) { return st.range(0) == 0 ? Mode::Fast : Mode::FastParallel; }
const char* modeName(const benchmark::State& st) { return st.range(0) == 0 ? "one thread" : "all cores"; }

Draw listDraw(const std::vector<Vertex>& v, Primitive p = Primitive::TriangleList) {
  Draw d;
  d.primitive = p;
  d.vertices = v.data();
  d.vertexCount = static_cast<uint32_t>(v.size());
  return d;
}

void reportPixels(benchmark::State& st, double pixelsPerIteration) {
  st.counters["MP/s"] = benchmark::Counter(pixelsPerIteration * 1e-6 * static_cast<double>(st.iterations()),
                                           benchmark::Counter::kIsRate);
  st.SetLabel(modeName(st));
}

void fullScreenQuad(benchmark::State& st, const State& s, Format textureFormat,
                    VectorLevel level = VectorLevel::Avx2) {
  OwnedSurface target(kWidth, kHeight, Format::X8R8G8B8), texture(512, 512, textureFormat);
  Rasterizer r(modeOf(st));
  r.limitVectorLevel(level);
  r.setTarget(target.surface, Surface{});
  std::vector<Vertex> quad = screenQuad(kWidth, kHeight, 0xFFFFFFFF, 0.999f);
  const Surface* textures[2] = {&texture.surface, nullptr};
  for (auto _ : st) {
    r.draw(s, textures, listDraw(quad));
    r.flush();
  }
  reportPixels(st, double(kWidth) * kHeight);
}

void BM_BilinearModulateOpaque(benchmark::State& st) {
  fullScreenQuad(st, texturedState(Filter::Linear), Format::X8R8G8B8);
}

void BM_BilinearModulateAdditive(benchmark::State& st) {
  State s = texturedState(Filter::Linear);
  s.alphaBlend = true;
  s.srcBlend = Blend::One;
  s.destBlend = Blend::One;
  fullScreenQuad(st, s, Format::X8R8G8B8);
}

// The additive quad with the SSE2 kernels only: what the wider vectors bring.
void BM_BilinearModulateAdditiveSse2(benchmark::State& st) {
  State s = texturedState(Filter::Linear);
  s.alphaBlend = true;
  s.srcBlend = Blend::One;
  s.destBlend = Blend::One;
  fullScreenQuad(st, s, Format::X8R8G8B8, VectorLevel::Sse2);
}

// The fade copy: a 512 x 512 texture drawn onto itself at 220/255, point sampled.
void BM_PointSelfCopy(benchmark::State& st) {
  OwnedSurface texture(512, 512, Format::X8R8G8B8);
  Rasterizer r(modeOf(st));
  r.setTarget(texture.surface, Surface{});
  std::vector<Vertex> quad = screenQuad(512, 512, 0xFFDCDCDC, 0.998f);
  const Surface* textures[2] = {&texture.surface, nullptr};
  State s = texturedState(Filter::Point);
  for (auto _ : st) {
    r.draw(s, textures, listDraw(quad));
    r.flush();
  }
  reportPixels(st, 512.0 * 512.0);
}

// Text: 16 x 24 glyph quads from a 4-4-4-4 font, alpha-blended, depth always
// passing and written, as the overlay draws them.
void BM_GlyphQuads(benchmark::State& st) {
  OwnedSurface target(kWidth, kHeight, Format::X8R8G8B8), depth(kWidth, kHeight, Format::Z16);
  OwnedSurface font(256, 256, Format::A4R4G4B4);
  Rasterizer r(modeOf(st));
  r.setTarget(target.surface, depth.surface);
  State s = texturedState(Filter::Linear);
  s.alphaBlend = true;
  s.srcBlend = Blend::SrcAlpha;
  s.destBlend = Blend::InvSrcAlpha;
  s.zEnable = true;
  s.zFunc = Cmp::Always;
  std::vector<Vertex> v;
  std::vector<uint16_t> indices;
  const float gw = 16, gh = 24;
  int quads = 0;
  for (float y = 0; y + gh <= kHeight; y += gh) {
    for (float x = 0; x + gw <= kWidth && quads < 16000; x += gw) {
      float u = static_cast<float>(quads % 16) / 16.0f, tv = static_cast<float>((quads / 16) % 8) / 8.0f;
      uint16_t base = static_cast<uint16_t>(v.size() % 60000);
      if (v.size() >= 60000) break;
      v.push_back({x, y, 0, 1, 0xFFFFFFFF, 0, u, tv + 0.11f});
      v.push_back({x + gw, y, 0, 1, 0xFFFFFFFF, 0, u + 0.06f, tv + 0.11f});
      v.push_back({x, y + gh, 0, 1, 0xFFFFFFFF, 0, u, tv});
      v.push_back({x + gw, y + gh, 0, 1, 0xFFFFFFFF, 0, u + 0.06f, tv});
      for (int k : {0, 1, 3, 3, 2, 0}) indices.push_back(static_cast<uint16_t>(base + k));
      ++quads;
    }
  }
  Draw d = listDraw(v);
  d.indices = indices.data();
  d.indexCount = static_cast<uint32_t>(indices.size());
  const Surface* textures[2] = {&font.surface, nullptr};
  for (auto _ : st) {
    r.draw(s, textures, d);
    r.flush();
  }
  reportPixels(st, double(quads) * gw * gh);
}

// A grid of strips over the screen with depth varying across it: perspective
// texture mapping, Z test LESSEQUAL with writes, opaque.
struct StripMesh {
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;  // one strip per row of cells, each its own draw
  int columns = 0, rows = 0;
  double trianglePixels = 0;
};

StripMesh stripMesh(float cell) {
  StripMesh m;
  m.columns = static_cast<int>(kWidth / cell);
  m.rows = static_cast<int>(kHeight / cell);
  m.trianglePixels = double(cell) * cell / 2.0;
  for (int j = 0; j <= m.rows; ++j) {
    for (int i = 0; i <= m.columns; ++i) {
      float x = static_cast<float>(i) * cell, y = static_cast<float>(j) * cell;
      float z = 0.5f + 0.4f * std::sin(x * 0.01f) * std::cos(y * 0.013f);
      float rhw = 1.0f / (1.0f + 3.0f * z);
      m.vertices.push_back({x, y, z, rhw, 0xFFE0C0A0, 0xFF000000, x / 256.0f, y / 256.0f});
    }
  }
  return m;
}

void drawStrips(Rasterizer& r, const State& s, const Surface* textures[2], const StripMesh& m,
                std::vector<uint16_t>& strip) {
  int stride = m.columns + 1;
  for (int j = 0; j < m.rows; ++j) {
    strip.clear();
    for (int i = 0; i <= m.columns; ++i) {
      strip.push_back(static_cast<uint16_t>(j * stride + i));
      strip.push_back(static_cast<uint16_t>((j + 1) * stride + i));
    }
    Draw d = listDraw(m.vertices, Primitive::TriangleStrip);
    d.indices = strip.data();
    d.indexCount = static_cast<uint32_t>(strip.size());
    r.draw(s, textures, d);
  }
}

void meshBenchmark(benchmark::State& st, float cell, bool reportTriangles, Cull cull = Cull::None) {
  OwnedSurface target(kWidth, kHeight, Format::X8R8G8B8), depth(kWidth, kHeight, Format::Z16);
  OwnedSurface texture(256, 256, Format::R5G6B5);
  Rasterizer r(modeOf(st));
  r.setTarget(target.surface, depth.surface);
  State s = texturedState(Filter::Linear);
  s.zEnable = true;
  s.zFunc = Cmp::LessEqual;
  s.cull = cull;
  const Surface* textures[2] = {&texture.surface, nullptr};
  StripMesh m = stripMesh(cell);
  std::vector<uint16_t> strip;
  for (auto _ : st) {
    r.clear(nullptr, 0, ClearZ, 0, 1.0f, 0);
    drawStrips(r, s, textures, m, strip);
    r.flush();
  }
  double triangles = 2.0 * m.columns * m.rows;
  reportPixels(st, cull == Cull::None ? triangles * m.trianglePixels : 0.0);
  if (reportTriangles) {
    st.counters["Mtri/s"] =
        benchmark::Counter(triangles * 1e-6 * static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
  }
}

void BM_ZTestedModelTriangles(benchmark::State& st) { meshBenchmark(st, 48.0f, false); }

// Small triangles: range(1) is the triangle's area in pixels (cells of
// sqrt(2 * area) pixels, two triangles each).
void BM_SmallStripTriangles(benchmark::State& st) {
  meshBenchmark(st, std::sqrt(2.0f * static_cast<float>(st.range(1))), true);
}

// The same 10-pixel mesh seen from behind: every triangle is culled, so this is
// the cost of queueing and rejecting a back face (half of a closed model's).
void BM_CulledStripTriangles(benchmark::State& st) { meshBenchmark(st, std::sqrt(20.0f), true, Cull::CCW); }

// What the memory system gives: one 1024 x 768 x 4 copy per iteration.
void BM_MemcpyTarget(benchmark::State& st) {
  std::vector<uint8_t> from(static_cast<size_t>(kWidth) * kHeight * 4, 1), to(from.size());
  for (auto _ : st) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  st.counters["GB/s"] = benchmark::Counter(double(from.size()) * 1e-9 * static_cast<double>(st.iterations()),
                                           benchmark::Counter::kIsRate);
  st.counters["MP/s"] = benchmark::Counter(double(kWidth) * kHeight * 1e-6 * static_cast<double>(st.iterations()),
                                           benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_MemcpyTarget)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BilinearModulateOpaque)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BilinearModulateAdditive)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BilinearModulateAdditiveSse2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PointSelfCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlyphQuads)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZTestedModelTriangles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CulledStripTriangles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmallStripTriangles)
    ->ArgsProduct({{0, 1}, {10, 50, 200}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
