// Which pixels a triangle covers: pixel centres at integer coordinates, the
// top-left rule on edges snapped to 1/256 pixel, nothing for degenerate triangles,
// and no gap or overlap between triangles sharing an edge. Every case runs on the
// reference path, the fast path and the tiled path.
#include <gtest/gtest.h>

#include <random>

#include "raster_test_support.h"

using namespace rastertest;
using raster::Mode;
using raster::Vertex;

namespace {

class FillRule : public testing::TestWithParam<Mode> {
 protected:
  // Draws `triangles` counting coverage and returns the rows of counts.
  std::vector<std::string> cover(int width, int height, const std::vector<Vertex>& triangles,
                                 raster::Cull cull = raster::Cull::None) {
    OwnedSurface target(width, height, raster::Format::X8R8G8B8);
    raster::State s = coverageCountingState();
    s.cull = cull;
    drawList(GetParam(), target, s, triangles);
    return coverageRows(target);
  }
};

std::vector<Vertex> triangle(float x0, float y0, float x1, float y1, float x2, float y2) {
  return {vertex(x0, y0, 0x01010101u), vertex(x1, y1, 0x01010101u), vertex(x2, y2, 0x01010101u)};
}

std::vector<std::string> rectRows(int width, int height, int x0, int y0, int x1, int y1) {
  std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '1';
  return rows;
}

TEST_P(FillRule, QuadOnPixelCentresCoversItsTopLeftButNotItsBottomRight) {
  std::vector<std::string> expected = {
      "......",
      ".111..",
      ".111..",
      ".111..",
      "......",
  };
  EXPECT_EQ(cover(6, 5, quad(1, 1, 4, 4, 0x01010101u, true)), expected);
  EXPECT_EQ(cover(6, 5, quad(1, 1, 4, 4, 0x01010101u, false)), expected);
}

TEST_P(FillRule, DiagonalEdgesBelongToTheTriangleOnTheirLeft) {
  // The hypotenuse is a right edge: centres on it are left out.
  EXPECT_EQ(cover(6, 5, triangle(0, 0, 4, 0, 0, 4)), (std::vector<std::string>{
                                                         "1111..",
                                                         "111...",
                                                         "11....",
                                                         "1.....",
                                                         "......",
                                                     }));
  // The same corner mirrored: the diagonal now bounds the triangle on the right
  // and the flat edge is a bottom edge.
  EXPECT_EQ(cover(6, 5, triangle(0, 0, 4, 4, 0, 4)), (std::vector<std::string>{
                                                         "......",
                                                         "1.....",
                                                         "11....",
                                                         "111...",
                                                         "......",
                                                     }));
}

struct OffsetCase {
  float x0, y0, x1, y1;
  int px0, py0, px1, py1;  // covered pixels, x1 and y1 exclusive
};

TEST_P(FillRule, EdgesAtHalvesAndSixtyFourthsLandAsTheRuleSays) {
  const float s = 1.0f / 64.0f;
  const OffsetCase cases[] = {
      {0.5f, 0.5f, 2.5f, 2.5f, 1, 1, 3, 3},        // half-pixel edges: centres 1 and 2
      {0.5f, 0.5f, 1.5f, 1.5f, 1, 1, 2, 2},        // one pixel
      {s, s, 2 + s, 2 + s, 1, 1, 3, 3},            // just right of centres 0 and 2
      {-s, -s, 2 - s, 2 - s, 0, 0, 2, 2},          // just left of centres 0 and 2
      {1, 1, 1.5f, 1.5f, 1, 1, 2, 2},              // top-left corner on a centre
      {0.5f, 0.5f, 1, 1, 0, 0, 0, 0},              // bottom-right corner on a centre
      {0.6f, 0.6f, 0.9f, 0.9f, 0, 0, 0, 0},        // no centre inside
      {3 - s, 1 - s, 3 + s, 3 + s, 3, 1, 4, 4},    // a sliver around a column of centres
  };
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "quad (" << c.x0 << ", " << c.y0 << ")-(" << c.x1 << ", " << c.y1 << ")");
    EXPECT_EQ(cover(5, 5, quad(c.x0, c.y0, c.x1, c.y1)), rectRows(5, 5, c.px0, c.py0, c.px1, c.py1));
  }
}

TEST_P(FillRule, TinyAndDegenerateTriangles) {
  std::vector<std::string> none = rectRows(4, 4, 0, 0, 0, 0);
  std::vector<std::string> pixelOneOne = rectRows(4, 4, 1, 1, 2, 2);
  const float step = 1.0f / 256.0f;
  EXPECT_EQ(cover(4, 4, triangle(0.9f, 0.9f, 1.2f, 0.9f, 0.9f, 1.2f)), pixelOneOne) << "one centre inside";
  EXPECT_EQ(cover(4, 4, triangle(1, 1, 1 + step, 1, 1, 1 + step)), pixelOneOne) << "smallest, top-left corner";
  EXPECT_EQ(cover(4, 4, triangle(0.5f, 1, 1, 1, 1, 1.5f)), none) << "corner of a top and a right edge";
  EXPECT_EQ(cover(4, 4, triangle(0.1f, 0.1f, 0.4f, 0.1f, 0.1f, 0.4f)), none) << "between centres";
  EXPECT_EQ(cover(4, 4, triangle(0, 0, 2, 2, 3, 3)), none) << "collinear";
  EXPECT_EQ(cover(4, 4, triangle(1, 1, 1, 1, 3, 2)), none) << "two equal vertices";
  EXPECT_EQ(cover(4, 4, triangle(0, 1, 3, 1, 3, 1 + step / 4)), none) << "thinner than the snapping grid";
}

TEST_P(FillRule, JitteredMeshCoversEveryPixelExactlyOnce) {
  // A grid of vertices on the 1/64 grid, jittered, reaching past every side of the
  // target; cells split along alternating diagonals and wound both ways.
  const int cols = 8, rows = 7, width = 29, height = 23;
  std::mt19937 rnd(7);
  std::uniform_int_distribution<int> jitter(-90, 90);
  std::vector<std::vector<std::pair<float, float>>> grid(rows + 1);
  for (int j = 0; j <= rows; ++j) {
    for (int i = 0; i <= cols; ++i) {
      float x = -2.0f + static_cast<float>(i) * (width + 4) / cols;
      float y = -2.0f + static_cast<float>(j) * (height + 4) / rows;
      bool inner = i > 0 && i < cols && j > 0 && j < rows;
      if (inner) {
        x = std::round(x * 64.0f + static_cast<float>(jitter(rnd))) / 64.0f;
        y = std::round(y * 64.0f + static_cast<float>(jitter(rnd))) / 64.0f;
      }
      grid[static_cast<size_t>(j)].push_back({x, y});
    }
  }
  std::vector<Vertex> triangles;
  auto add = [&](std::pair<float, float> a, std::pair<float, float> b, std::pair<float, float> c, bool flip) {
    std::vector<Vertex> t = flip ? triangle(a.first, a.second, c.first, c.second, b.first, b.second)
                                 : triangle(a.first, a.second, b.first, b.second, c.first, c.second);
    triangles.insert(triangles.end(), t.begin(), t.end());
  };
  for (size_t j = 0; j < static_cast<size_t>(rows); ++j) {
    for (size_t i = 0; i < static_cast<size_t>(cols); ++i) {
      auto p00 = grid[j][i], p10 = grid[j][i + 1], p01 = grid[j + 1][i], p11 = grid[j + 1][i + 1];
      bool flip = (i + j) % 3 == 0;
      if ((i + j) % 2 == 0) {
        add(p00, p10, p11, flip);
        add(p00, p11, p01, !flip);
      } else {
        add(p00, p10, p01, flip);
        add(p10, p11, p01, !flip);
      }
    }
  }
  EXPECT_EQ(cover(width, height, triangles), std::vector<std::string>(height, std::string(width, '1')));
}

TEST_P(FillRule, FanAroundAPixelCentreClaimsThatCentreOnce) {
  const float cx = 5, cy = 4;
  const float rim[][2] = {{5, 0}, {9, 1}, {10, 4}, {9, 8}, {5, 8.5f}, {1, 7}, {0.5f, 4}, {1, 0.5f}};
  std::vector<Vertex> triangles;
  for (size_t i = 0; i < 8; ++i) {
    std::vector<Vertex> t = triangle(cx, cy, rim[i][0], rim[i][1], rim[(i + 1) % 8][0], rim[(i + 1) % 8][1]);
    triangles.insert(triangles.end(), t.begin(), t.end());
  }
  std::vector<std::string> rows = cover(11, 10, triangles);
  EXPECT_EQ(rows[4][5], '1');
  for (const std::string& row : rows) EXPECT_EQ(row.find_first_not_of(".1"), std::string::npos) << row;
}

TEST_P(FillRule, CullingFollowsScreenWinding) {
  std::vector<Vertex> clockwise = triangle(0, 0, 4, 0, 0, 4);  // clockwise on screen (y down)
  std::vector<Vertex> counter = triangle(0, 0, 0, 4, 4, 0);
  struct Case {
    raster::Cull cull;
    bool drawsClockwise, drawsCounter;
  };
  for (Case c : {Case{raster::Cull::None, true, true}, Case{raster::Cull::CW, false, true},
                 Case{raster::Cull::CCW, true, false}}) {
    SCOPED_TRACE(static_cast<int>(c.cull));
    EXPECT_EQ(cover(5, 5, clockwise, c.cull)[0][0] == '1', c.drawsClockwise);
    EXPECT_EQ(cover(5, 5, counter, c.cull)[0][0] == '1', c.drawsCounter);
  }
}

INSTANTIATE_TEST_SUITE_P(AllPaths, FillRule, testing::ValuesIn(kAllModes),
                         ModeName());

}  // namespace
