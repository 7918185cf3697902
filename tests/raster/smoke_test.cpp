/*
 * Draws one 4 x 4 quad in a single colour through each rasterizer mode and counts the pixels
 * holding exactly that colour, which exercises target set-up, drawing and flushing end to end.
 */
#include <gtest/gtest.h>

#include "raster_test_support.h"

using namespace rastertest;

TEST(RasterSmoke, QuadFillsItsPixels) {
  for (raster::Mode mode : {raster::Mode::Reference, raster::Mode::Fast, raster::Mode::FastParallel}) {
    OwnedSurface target(8, 8, raster::Format::X8R8G8B8);
    raster::Rasterizer r(mode);
    r.setTarget(target.surface, raster::Surface{});
    std::vector<raster::Vertex> v = {vertex(2, 2, 0xFF102030), vertex(6, 2, 0xFF102030), vertex(6, 6, 0xFF102030),
                                     vertex(2, 2, 0xFF102030), vertex(6, 6, 0xFF102030), vertex(2, 6, 0xFF102030)};
    const raster::Surface* tex[2] = {nullptr, nullptr};
    r.draw(flatColourState(), tex, listOf(v));
    r.flush();
    int covered = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) covered += target.pixel32(x, y) == 0xFF102030u;
    // Columns and rows 2 to 5 are covered and 6 is excluded: 4 * 4 = 16.
    EXPECT_EQ(covered, 16);
  }
}
