// The D3DT software vertex pipeline on a model part's worth of vertices, beside
// the cost of merely writing the same vertex memory (the baseline to quote
// ratios against).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "d3dt_math.h"

namespace {

const D3DTVector kEye = {0, 0, -100};
const D3DTVector kTarget = {0, 0, 6000};

struct Part {
  std::vector<D3DTVector> positions;
  std::vector<D3DTVector> normals;
  std::vector<TLVertex> out;
  D3DTMatrix world;
};

// A sphere-ish cloud of points with unit normals, placed as the demo places a part.
Part MakePart(int count)
{
  Part part;
  for (int i = 0; i < count; i++) {
    float a = 0.37f * (float)i;
    float b = 0.11f * (float)i;
    D3DTVector n = {cosf(a) * sinf(b), sinf(a) * sinf(b), cosf(b)};
    part.normals.push_back(n);
    part.positions.push_back({n.x * 40, n.y * 40, n.z * 40});
  }
  part.out.resize(count);
  D3DTMatSetIdentity(&part.world);
  D3DTMatRotateXYZ(&part.world, 0.2f, 0.7f, 0.1f);
  D3DTMatTranslate(&part.world, 10, -20, 400);
  return part;
}

void BM_WriteVertexMemory(benchmark::State& state)
{
  Part part = MakePart((int)state.range(0));
  std::vector<TLVertex> source(part.out.size());
  for (auto _ : state) {
    memcpy(part.out.data(), source.data(), source.size() * sizeof(TLVertex));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TransformProject(benchmark::State& state)
{
  Part part = MakePart((int)state.range(0));
  for (auto _ : state) {
    D3DTVertsTransformProject(&part.world, (int)part.out.size(), part.positions.data(),
                              part.out.data(), 640, 480, &kEye, &kTarget, 0, 10, 20000,
                              0.8726639f, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_EnvMap(benchmark::State& state)
{
  Part part = MakePart((int)state.range(0));
  for (auto _ : state) {
    D3DTVertsEnvMap(&part.world, (int)part.out.size(), part.normals.data(), part.out.data(), &kEye,
                    &kTarget, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Light(benchmark::State& state)
{
  Part part = MakePart((int)state.range(0));
  const D3DTVector light = {0.3f, -0.5f, 0.8f};
  for (auto _ : state) {
    D3DTVertsLight(&part.world, (int)part.out.size(), part.normals.data(), part.out.data(), &light,
                   0xFF80FB86);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// 64 vertices is a leg; 1000 is above the body's count.
BENCHMARK(BM_WriteVertexMemory)->Arg(64)->Arg(1000);
BENCHMARK(BM_TransformProject)->Arg(64)->Arg(1000);
BENCHMARK(BM_EnvMap)->Arg(64)->Arg(1000);
BENCHMARK(BM_Light)->Arg(64)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
