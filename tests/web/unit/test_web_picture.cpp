#include <gtest/gtest.h>

#include <cstring>

#include "backend/web/web_picture.h"

namespace {

using platform::desktop::ScreenMemory;

// A 4 x 3 screen of `bits` whose pixel (x, y) holds `fill(x, y)`'s bytes, rows
// padded past their pixels so that a wrong pitch shows.
template <typename Fill>
ScreenMemory makeScreen(uint32_t bits, Fill fill) {
  ScreenMemory s;
  s.width = 4;
  s.height = 3;
  s.bitsPerPixel = bits;
  s.pitch = 4 * bits / 8 + 6;
  s.bytes.assign(static_cast<size_t>(s.pitch) * s.height, 0xEE);
  for (uint32_t y = 0; y < s.height; ++y)
    for (uint32_t x = 0; x < s.width; ++x) fill(x, y, s.bytes.data() + y * s.pitch + x * bits / 8);
  return s;
}

TEST(WebPicture, AnAreaOfEachDepthBecomesOpaqueRgbaRows) {
  const RECT area{1, 1, 3, 3};  // 2 x 2, away from the top-left corner
  // Each pixel's red is its x, green its y, blue 0x80.
  auto expectPixels = [&](const std::vector<uint8_t>& rgba) {
    ASSERT_EQ(rgba.size(), 2u * 2u * 4u);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) {
        const uint8_t* p = rgba.data() + (y * 2 + x) * 4;
        EXPECT_EQ(p[0], x + 1) << x << "," << y;
        EXPECT_EQ(p[1], y + 1) << x << "," << y;
        EXPECT_EQ(p[2], 0x80) << x << "," << y;
        EXPECT_EQ(p[3], 0xFF);
      }
  };
  std::vector<uint8_t> rgba;
  platform::web::screenToRgba(makeScreen(32,
                                         [](uint32_t x, uint32_t y, uint8_t* p) {
                                           const uint8_t px[4] = {0x80, uint8_t(y), uint8_t(x), 0x00};  // B, G, R, X
                                           std::memcpy(p, px, 4);
                                         }),
                              area, rgba);
  expectPixels(rgba);
  platform::web::screenToRgba(makeScreen(24,
                                         [](uint32_t x, uint32_t y, uint8_t* p) {
                                           const uint8_t px[3] = {0x80, uint8_t(y), uint8_t(x)};
                                           std::memcpy(p, px, 3);
                                         }),
                              area, rgba);
  expectPixels(rgba);
  // R5G6B5 with red x * 8 and green y * 4 exactly (low bits zero), blue 0.
  platform::web::screenToRgba(makeScreen(16,
                                         [](uint32_t x, uint32_t y, uint8_t* p) {
                                           const uint16_t v = static_cast<uint16_t>((x << 11) | (y << 5));
                                           std::memcpy(p, &v, 2);
                                         }),
                              area, rgba);
  ASSERT_EQ(rgba.size(), 16u);
  EXPECT_EQ(rgba[0], 8);   // red 1 of 31 widened: 1 << 3 | 1 >> 2
  EXPECT_EQ(rgba[1], 4);   // green 1 of 63: 1 << 2 | 1 >> 4
  EXPECT_EQ(rgba[4], 16);  // red 2
  EXPECT_EQ(rgba[9], 8);   // second row: green 2
}

TEST(WebPicture, FullSixteenBitChannelsStayWhite) {
  std::vector<uint8_t> rgba;
  platform::web::screenToRgba(makeScreen(16, [](uint32_t, uint32_t, uint8_t* p) { p[0] = p[1] = 0xFF; }),
                              RECT{0, 0, 1, 1}, rgba);
  EXPECT_EQ(rgba, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
}

}  // namespace
