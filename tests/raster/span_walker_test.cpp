// The span walker against the per-pixel statement of the fill rule, on random
// triangles snapped to the sub-pixel grid (with many horizontal and vertical
// edges, slivers and edges through pixel centres) cut by random clip rectangles:
// every pixel a span names is covered and inside the clip, every covered pixel
// inside the clip is named once, and rows come in order.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "span_walker.h"
#include "triangle_setup.h"

namespace {

using raster::ClipRect;
using raster::Span;
using raster::SpanWalker;
using raster::Triangle;

// A coordinate in pixels, often on a pixel centre or a half, sometimes anywhere
// on the 1/256 grid, sometimes far off the clip.
float randomCoordinate(std::mt19937& rng, float extent) {
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_real_distribution<float> anywhere(-4.0f, extent + 4.0f);
  int k = kind(rng);
  if (k < 3) return static_cast<float>(static_cast<int>(anywhere(rng)));
  if (k < 5) return static_cast<float>(static_cast<int>(anywhere(rng))) + 0.5f;
  if (k == 5) return anywhere(rng) * 40.0f - extent * 20.0f;
  return static_cast<float>(static_cast<int>(anywhere(rng) * 256.0f)) / 256.0f;
}

TEST(SpanWalker, NamesExactlyTheCoveredPixelsInsideTheClip) {
  std::mt19937 rng(20240611);
  raster::State state;
  state.cull = raster::Cull::None;
  constexpr int kExtent = 40;
  int triangles = 0;
  for (int round = 0; round < 20000; ++round) {
    raster::Vertex v[3];
    float x[3], y[3];
    for (int i = 0; i < 3; ++i) {
      x[i] = randomCoordinate(rng, kExtent);
      y[i] = randomCoordinate(rng, kExtent);
    }
    // Shared coordinates make horizontal and vertical edges.
    if (round % 4 == 1) y[1] = y[0];
    if (round % 4 == 2) x[2] = x[1];
    for (int i = 0; i < 3; ++i) v[i] = raster::Vertex{x[i], y[i], 0.5f, 1.0f, 0xFFFFFFFFu, 0, 0, 0};
    const raster::Vertex* pv[3] = {&v[0], &v[1], &v[2]};
    Triangle set[raster::kMaxTrianglesPerInput];
    int n = raster::setupTriangle(state, pv, false, set);
    std::uniform_int_distribution<int> edge(0, kExtent);
    int cx0 = edge(rng), cy0 = edge(rng);
    ClipRect clip{cx0, cy0, std::max(cx0, edge(rng)), std::max(cy0, edge(rng))};
    if (round % 3 == 0) clip = ClipRect{0, 0, kExtent, kExtent};
    for (int k = 0; k < n; ++k) {
      const Triangle& t = set[k];
      ++triangles;
      std::vector<int> named(static_cast<size_t>(kExtent * kExtent), 0);
      SpanWalker walker(t, clip);
      Span spans[3];
      int lastRow = INT32_MIN;
      for (int m = walker.next(spans, 3); m > 0; m = walker.next(spans, 3)) {
        for (int s = 0; s < m; ++s) {
          const Span& span = spans[s];
          ASSERT_GT(span.y, lastRow) << "round " << round;
          lastRow = span.y;
          ASSERT_LT(span.x0, span.x1) << "round " << round;
          ASSERT_TRUE(span.y >= clip.y0 && span.y < clip.y1 && span.x0 >= clip.x0 && span.x1 <= clip.x1)
              << "round " << round << ": span (" << span.y << ", " << span.x0 << ", " << span.x1 << ")";
          for (int px = span.x0; px < span.x1; ++px) ++named[static_cast<size_t>(span.y * kExtent + px)];
        }
      }
      for (int py = clip.y0; py < clip.y1; ++py) {
        for (int px = clip.x0; px < clip.x1; ++px) {
          int expected = raster::coversPixel(t, px, py) ? 1 : 0;
          ASSERT_EQ(named[static_cast<size_t>(py * kExtent + px)], expected)
              << "round " << round << ", pixel (" << px << ", " << py << ")";
        }
      }
    }
  }
  EXPECT_GT(triangles, 10000);
}

}  // namespace
