// Depth: every compare function against the stored value, the write mask, each
// depth format (stencil and X bits kept), and clears cut to the viewport.
#include <gtest/gtest.h>

#include "raster_test_support.h"

using namespace rastertest;
using raster::Cmp;
using raster::Format;
using raster::Mode;

namespace {

// Draws small quads and clears into tiny owned surfaces and compares the raw stored words, or
// single bytes, with expected values worked out by hand. The mode parameter selects the rasterizer
// path, so the same expectations hold for whichever path runs. The draw tests go through drawList,
// while the clear tests drive a Rasterizer themselves: target, viewport, clear, then flush before
// surface memory is read, since drawing may still be running behind the caller. Surfaces are
// filled with a known pattern where kept bits matter, so a stray write shows up as a changed
// value.
class Depth : public testing::TestWithParam<Mode> {};

// The words are full 32-bit values in memory order from the low byte, so a 16-bit format uses just
// the low half. The filler 0x5A sits in the bits that are not depth; it must survive a depth
// write, which is why it appears in both words.
struct DepthFormatCase {
  Format format;
  uint32_t half;     // the stored word for z = 0.5 (with stencil / X bits 0x5A)
  uint32_t quarter;  // the stored word after writing z = 0.25 over it
};

TEST_P(Depth, CompareFunctionsAndWriteMaskOnEveryFormat) {
  const DepthFormatCase formats[] = {
      {Format::Z16, 0x8000u, 0x4000u},                  // round(0.5 * 65535) = 32768, round(0.25 * 65535) = 16384
      {Format::Z24X8, 0x5A800000u, 0x5A400000u},        // 24 low bits; the X byte stays
      {Format::Z24S8, 0x8000005Au, 0x4000005Au},        // 24 high bits; the stencil byte stays
      {Format::Z32, 0x80000000u, 0x40000000u},
  };
  // Each row is a truth table for new z against stored z. LessEqual, for example, passes 0.25 and
  // 0.5 and rejects 0.75.
  struct CompareCase {
    Cmp f;
    bool passLess, passEqual, passGreater;  // for a new z below, equal to and above the stored 0.5
  };
  const CompareCase compares[] = {
      {Cmp::Never, false, false, false},    {Cmp::Less, true, false, false},      {Cmp::Equal, false, true, false},
      {Cmp::LessEqual, true, true, false},  {Cmp::Greater, false, false, true},   {Cmp::NotEqual, true, false, true},
      {Cmp::GreaterEqual, false, true, true}, {Cmp::Always, true, true, true},
  };
  for (const DepthFormatCase& df : formats) {
    for (const CompareCase& c : compares) {
      for (bool write : {true, false}) {
        const float zs[3] = {0.25f, 0.5f, 0.75f};
        const bool pass[3] = {c.passLess, c.passEqual, c.passGreater};
        for (int k = 0; k < 3; ++k) {
          SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(df.format) << ", func " << static_cast<int>(c.f)
                                          << ", write " << write << ", z " << zs[k]);
          OwnedSurface target(3, 3, Format::X8R8G8B8), depth(3, 3, df.format);
          // Copying bytesPerPixel bytes from the start of the word takes its low bytes on a
          // little-endian machine, so one loop fills both 2-byte and 4-byte formats.
          int bpp = raster::bytesPerPixel(df.format);
          for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) std::memcpy(depth.at(x, y), &df.half, static_cast<size_t>(bpp));
          raster::State s = flatColourState();
          s.zEnable = true;
          s.zFunc = c.f;
          s.zWrite = write;
          std::vector<raster::Vertex> v = quad(0.5f, 0.5f, 1.5f, 1.5f, 0xFF123456u);
          for (raster::Vertex& vx : v) vx.z = zs[k];
          drawList(GetParam(), target, s, v, nullptr, &depth);

          // A rejected pixel must leave colour alone as well as depth, so the target still holds
          // its initial 0.
          EXPECT_EQ(target.pixel32(1, 1), pass[k] ? 0xFF123456u : 0u);
          // Starts at zero because a Z16 copy fills two bytes, and the upper half must compare as
          // 0.
          uint32_t stored = 0;
          std::memcpy(&stored, depth.at(1, 1), static_cast<size_t>(bpp));
          // The quarter word belongs to z = 0.25, which is k == 0, so the written value is
          // compared for that depth.
          if (pass[k] && write && k == 0) {
            EXPECT_EQ(stored, df.quarter);
          }
          // Either a failed compare or a closed write mask is enough to keep the old word, filler
          // bits included.
          if (!(pass[k] && write)) {
            EXPECT_EQ(stored, df.half);
          }
          // The pixel to the left lies outside the quad, so a depth write that spills sideways,
          // for instance from a wider store, is caught here.
          uint32_t neighbour = 0;
          std::memcpy(&neighbour, depth.at(0, 1), static_cast<size_t>(bpp));
          EXPECT_EQ(neighbour, df.half);
        }
      }
    }
  }
}

// The stored 0 is the nearest depth, so z 0.9 would lose a Less or LessEqual test, and a write
// would replace the 0 with a nonzero word. Colour drawn and depth still 0 therefore shows that
// neither happened.
TEST_P(Depth, DisabledDepthNeitherTestsNorWrites) {
  OwnedSurface target(3, 3, Format::X8R8G8B8), depth(3, 3, Format::Z16);
  depth.setPixel16(1, 1, 0);
  raster::State s = flatColourState();
  s.zEnable = false;
  std::vector<raster::Vertex> v = quad(0.5f, 0.5f, 1.5f, 1.5f, 0xFF00FF00u);
  for (raster::Vertex& vx : v) vx.z = 0.9f;
  drawList(GetParam(), target, s, v, nullptr, &depth);
  EXPECT_EQ(target.pixel32(1, 1), 0xFF00FF00u);
  EXPECT_EQ(depth.pixel16(1, 1), 0u);
}

TEST_P(Depth, DepthIsInterpolatedAcrossTheTriangle) {
  // z runs 0 to 1 over 16 pixels: pixel x holds round(x / 16 * 65535).
  OwnedSurface target(16, 1, Format::X8R8G8B8), depth(16, 1, Format::Z16);
  // The far value 0xFFFF lies above the largest depth drawn, 61439 at x = 15.
  for (int x = 0; x < 16; ++x) depth.setPixel16(x, 0, 0xFFFF);
  raster::State s = flatColourState();
  s.zEnable = true;
  // The two triangles share the diagonal from (16, -1) to (0, 2), which crosses row 0 at x =
  // 10.67. Pixels 0 to 10 thus come from the first and 11 to 15 from the second, and the depth
  // must run on across the seam. Reaching from y = -1 to 2 keeps the row clear of the outer edges.
  std::vector<raster::Vertex> v = {vertex(0, -1, 0xFFFFFFFFu, 0, 0, 0.0f), vertex(16, -1, 0xFFFFFFFFu, 0, 0, 1.0f),
                                   vertex(0, 2, 0xFFFFFFFFu, 0, 0, 0.0f), vertex(16, -1, 0xFFFFFFFFu, 0, 0, 1.0f),
                                   vertex(16, 2, 0xFFFFFFFFu, 0, 0, 1.0f), vertex(0, 2, 0xFFFFFFFFu, 0, 0, 0.0f)};
  drawList(GetParam(), target, s, v, nullptr, &depth);
  // Adding 0.5 before the cast rounds to nearest: x = 1 gives 4095.94, stored as 4096, and x = 8
  // gives 32767.5, stored as 32768.
  for (int x = 0; x < 16; ++x) EXPECT_EQ(depth.pixel16(x, 0), static_cast<uint16_t>(x * 65535.0 / 16 + 0.5)) << x;
}

TEST_P(Depth, ClearsAreCutToTheViewportAndKeepWhatTheyDoNotName) {
  OwnedSurface target(8, 6, Format::X8R8G8B8), depth(8, 6, Format::Z24S8);
  target.fill32(0x11111111u);
  depth.fill32(0x22222222u);
  raster::Rasterizer r(GetParam());
  r.setTarget(target.surface, depth.surface);
  r.setViewport(raster::Viewport{2, 1, 4, 3, 0, 1});
  // One rectangle reaching out of the viewport, one wholly outside.
  raster::Rect rects[2] = {{0, 0, 5, 3}, {6, 4, 8, 6}};
  // The viewport spans x 2 to 5 and y 1 to 3, so the first rectangle is cut to x 2 to 4 and y 1 to
  // 2, right and bottom being exclusive. ClearZ is absent, so the z of 0.0 passed here must not
  // reach the buffer.
  r.clear(rects, 2, raster::ClearTarget | raster::ClearStencil, 0xFFABCDEFu, 0.0f, 0x77);
  r.flush();
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(target.pixel32(x, y), inside ? 0xFFABCDEFu : 0x11111111u) << x << ", " << y;
      EXPECT_EQ(depth.pixel32(x, y), inside ? 0x22222277u : 0x22222222u) << x << ", " << y;
    }
  }
  // No rectangles: the whole viewport; depth only.
  r.clear(nullptr, 0, raster::ClearZ, 0, 1.0f, 0);
  r.flush();
  // The depth bits become all ones while the low stencil byte stays: 0x77 where the first clear
  // reached, 0x22 at (5, 3), which it missed. Pixel (6, 3) is just past the viewport.
  EXPECT_EQ(depth.pixel32(2, 1), 0xFFFFFF77u);
  EXPECT_EQ(depth.pixel32(5, 3), 0xFFFFFF22u);
  EXPECT_EQ(depth.pixel32(6, 3), 0x22222222u);
  EXPECT_EQ(target.pixel32(5, 3), 0x11111111u);
}

// Every colour and depth format, cleared over a viewport whose rows start and end
// off any vector boundary: inside, the named bits take the new value and the
// others (stencil, X bits of Z24X8) keep theirs; outside and in the row padding,
// not a byte changes.
TEST_P(Depth, ClearsReplaceOnlyTheNamedBitsOnEveryFormat) {
  // Bits in neither mask become zero. With keep 0xFFFFFF00 and set 0x3C, a stored 0x12345678
  // becomes 0x1234563C.
  struct Expect {
    uint32_t keep, set;  // stored pixel after = (before & keep) | set
  };
  // Expected words are spelled out in the stored format. Grey 0x80 in R5G6B5 gives 128 * 31 / 255
  // = 15.6, so 16, and 128 * 63 / 255 = 31.6, so 32, which pack to 0x8410. A stencil of 0x13C is
  // cut to its low byte 0x3C, and a stencil flag on a format without stencil changes nothing.
  struct ClearCase {
    Format colour, depth;
    uint32_t flags;
    uint32_t argb;
    float z;
    uint32_t stencil;
    Expect colourAfter, depthAfter;
  };
  constexpr uint32_t all = raster::ClearTarget | raster::ClearZ | raster::ClearStencil;
  constexpr Expect untouched{0xFFFFFFFFu, 0};
  // z 0.25: 16384 in 16 bits, 4194304 in 24, 2^30 in 32 (rounded to nearest).
  const ClearCase cases[] = {
      {Format::X8R8G8B8, Format::Z16, raster::ClearZ, 0, 0.25f, 0, untouched, {0, 0x4000u}},
      {Format::X8R8G8B8, Format::Z16, raster::ClearZ, 0, 1.0f, 0, untouched, {0, 0xFFFFu}},
      {Format::X8R8G8B8, Format::Z16, raster::ClearStencil, 0, 0.25f, 0x3C, untouched, untouched},
      {Format::X8R8G8B8, Format::Z24X8, raster::ClearZ, 0, 0.25f, 0, untouched, {0xFF000000u, 0x400000u}},
      {Format::X8R8G8B8, Format::Z24X8, raster::ClearZ | raster::ClearStencil, 0, 1.0f, 0x3C, untouched,
       {0xFF000000u, 0xFFFFFFu}},
      {Format::X8R8G8B8, Format::Z32, raster::ClearZ, 0, 0.25f, 0, untouched, {0, 0x40000000u}},
      {Format::X8R8G8B8, Format::Z32, raster::ClearZ, 0, 0.0f, 0, untouched, {0, 0}},
      {Format::X8R8G8B8, Format::Z24S8, raster::ClearZ, 0, 0.25f, 0x3C, untouched, {0xFFu, 0x40000000u}},
      {Format::X8R8G8B8, Format::Z24S8, raster::ClearStencil, 0, 0.25f, 0x13C, untouched, {0xFFFFFF00u, 0x3Cu}},
      {Format::X8R8G8B8, Format::Z24S8, raster::ClearZ | raster::ClearStencil, 0, 0.25f, 0x3C, untouched,
       {0, 0x4000003Cu}},
      {Format::X8R8G8B8, Format::Z24S8, raster::ClearZ | raster::ClearStencil, 0, 1.0f, 0xFF, untouched,
       {0, 0xFFFFFFFFu}},
      // Colour: X bits written as ones, 16-bit formats rounded, never dithered.
      {Format::X8R8G8B8, Format::Z24S8, raster::ClearTarget, 0x00ABCDEFu, 0.25f, 0, {0, 0xFFABCDEFu}, untouched},
      {Format::A8R8G8B8, Format::Z16, all, 0x00000000u, 0.25f, 0, {0, 0}, {0, 0x4000u}},
      {Format::R8G8B8, Format::Z16, raster::ClearTarget, 0xFF123456u, 0.25f, 0, {0xFF000000u, 0x123456u}, untouched},
      {Format::R5G6B5, Format::Z16, raster::ClearTarget, 0xFF808080u, 0.25f, 0, {0, 0x8410u}, untouched},
      {Format::R5G6B5, Format::Z16, raster::ClearTarget, 0xFFFFFFFFu, 0.25f, 0, {0, 0xFFFFu}, untouched},
      {Format::A4R4G4B4, Format::Z24S8, all, 0x80FF0000u, 0.5f, 0x01, {0, 0x8F00u}, {0, 0x80000001u}},
  };
  const int32_t width = 77, height = 4;
  // Covers x 3 to 69 and y 1 to 2, leaving untouched columns on both sides and a full row above
  // and below to check.
  const raster::Viewport viewport{3, 1, 67, 2, 0, 1};
  for (const ClearCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "colour " << static_cast<int>(c.colour) << ", depth " << static_cast<int>(c.depth)
                                    << ", flags " << c.flags << ", z " << c.z);
    OwnedSurface target(width, height, c.colour, 6), depth(width, height, c.depth, 10);
    uint32_t seed = 99;
    for (OwnedSurface* s : {&target, &depth}) {
      for (uint8_t& b : s->memory) {
        // The product wraps modulo 2^32, and the top byte is taken because the low bits of such a
        // generator repeat after short periods. The seed restarts for each case, so a failure can
        // be repeated.
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
      }
    }
    // Taken after the fill and before the clear, as the kept bits can be judged only against these
    // bytes.
    const std::vector<uint8_t> colourBefore = target.memory, depthBefore = depth.memory;
    raster::Rasterizer r(GetParam());
    r.setTarget(target.surface, depth.surface);
    r.setViewport(viewport);
    r.clear(nullptr, 0, c.flags, c.argb, c.z, c.stencil);
    r.flush();

    auto check = [&](OwnedSurface& s, const std::vector<uint8_t>& before, const Expect& e) {
      int bpp = raster::bytesPerPixel(s.surface.format);
      int wrong = 0;
      // Walks the whole allocation rather than the pixels, and stops after five mismatches per
      // surface so that one bad clear does not flood the log.
      for (size_t i = 0; i < s.memory.size() && wrong < 5; ++i) {
        int32_t y = static_cast<int32_t>(i / static_cast<size_t>(s.surface.pitch));
        int32_t offset = static_cast<int32_t>(i % static_cast<size_t>(s.surface.pitch));
        // Padding bytes at the end of a row give an x of 77 or more, past the viewport's end at
        // 70, so they count as outside and must be unchanged.
        int32_t x = offset / bpp, byte = offset % bpp;
        bool inside = x >= viewport.x && x < viewport.x + viewport.width && y >= viewport.y &&
                      y < viewport.y + viewport.height;
        uint8_t expected = before[i];
        if (inside) {
          // Picks the mask byte for this byte of the pixel, lowest first. For a 3-byte format,
          // byte runs from 0 to 2 and the top byte of the masks is never used.
          uint8_t keep = static_cast<uint8_t>(e.keep >> (8 * byte)), set = static_cast<uint8_t>(e.set >> (8 * byte));
          expected = static_cast<uint8_t>((before[i] & keep) | set);
        }
        if (s.memory[i] != expected) {
          ++wrong;
          ADD_FAILURE() << "format " << static_cast<int>(s.surface.format) << ": byte " << byte << " of pixel " << x
                        << ", " << y << " is " << int(s.memory[i]) << ", expected " << int(expected);
        }
      }
    };
    check(target, colourBefore, c.colourAfter);
    check(depth, depthBefore, c.depthAfter);
  }
}

// Runs each test above once for every mode in kAllModes, so a mode added to that list is covered
// without changes here.
INSTANTIATE_TEST_SUITE_P(AllPaths, Depth, testing::ValuesIn(kAllModes),
                         ModeName());

}  // namespace
