// The sdl backend's pure parts that touch keys and pixels: virtual-key codes from
// key positions, pixel conversion for 16- and 24-bit modes, the full-screen fit and
// the window's size on a scaled desktop.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "backend/sdl/keymap.h"
#include "backend/sdl/pixel_convert.h"
#include "backend/sdl/screen_fit.h"

namespace platform::sdl {
namespace {

TEST(Keymap, KeysAreNamedByTheirPlaceNotByTheirLetter) {
  // The keys the demo steers with, wherever a layout prints other letters on them.
  EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_A), UINT{'A'});
  EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_Z), UINT{'Z'});
  EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_Q), UINT{'Q'});
  EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_1), UINT{'1'});
  EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_9), UINT{'9'});
  EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_0), UINT{'0'});
  EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_LEFT), UINT{VK_LEFT});
  EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_DOWN), UINT{VK_DOWN});
  EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_SPACE), UINT{VK_SPACE});
  EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_RETURN), UINT{VK_RETURN});
  EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_KP_ENTER), UINT{VK_RETURN});
  EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_F1), UINT{VK_F1});
  EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_F12), UINT{VK_F12});
  EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_KP_0), UINT{VK_NUMPAD0});
  EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_KP_7), UINT{VK_NUMPAD7});
  EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_SEMICOLON), UINT{VK_OEM_1});
}

TEST(Keymap, ModifiersKeepTheirSideAndUnknownKeysHaveNoCode) {
  EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_LALT), UINT{VK_LMENU});
  EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_RALT), UINT{VK_RMENU});
  EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_RSHIFT), UINT{VK_RSHIFT});
  EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_LCTRL), UINT{VK_LCONTROL});
  EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_UNKNOWN), 0u);
  EXPECT_EQ(virtualKeyFromScancode(SDL_SCANCODE_AUDIOMUTE), 0u);
}

uint32_t convert16(uint16_t pixel) {
  uint8_t bytes[2] = {static_cast<uint8_t>(pixel & 0xFF), static_cast<uint8_t>(pixel >> 8)};
  uint32_t out = 0;
  convertRowToXrgb(bytes, 16, &out, 1);
  return out;
}

TEST(PixelConvert, SixteenBitChannelsWidenToTheFullRange) {
  EXPECT_EQ(convert16(0xFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(convert16(0x0000), 0xFF000000u);
  EXPECT_EQ(convert16(0xF800), 0xFFFF0000u);
  EXPECT_EQ(convert16(0x07E0), 0xFF00FF00u);
  EXPECT_EQ(convert16(0x001F), 0xFF0000FFu);
  // 10000 100000 10000: the high bits repeat into the low ones.
  EXPECT_EQ(convert16(0x8410), 0xFF848284u);
}

TEST(PixelConvert, TwentyFourBitIsBlueGreenRedAndThirtyTwoBitGetsAnOpaqueTop) {
  const uint8_t bgr[6] = {0x10, 0x20, 0x30, 0xFF, 0x00, 0x80};
  uint32_t out[2] = {};
  convertRowToXrgb(bgr, 24, out, 2);
  EXPECT_EQ(out[0], 0xFF302010u);
  EXPECT_EQ(out[1], 0xFF8000FFu);

  const uint8_t xrgb[4] = {0x33, 0x22, 0x11, 0x00};
  convertRowToXrgb(xrgb, 32, out, 1);
  EXPECT_EQ(out[0], 0xFF112233u);

  const uint8_t palettised[2] = {7, 9};
  convertRowToXrgb(palettised, 8, out, 2);
  EXPECT_EQ(out[0], 0xFF000000u);
  EXPECT_EQ(out[1], 0xFF000000u);
}

TEST(ScreenFit, WholeScalesAreKeptAndBarsCentred) {
  FitRect fit = fitPicture(640, 480, 1280, 1024);
  EXPECT_EQ(fit.x, 0);
  EXPECT_EQ(fit.y, 32);
  EXPECT_EQ(fit.width, 1280);
  EXPECT_EQ(fit.height, 960);
  EXPECT_TRUE(wholeScale(fit, 640, 480));

  fit = fitPicture(320, 240, 640, 480);
  EXPECT_EQ(fit.width, 640);
  EXPECT_EQ(fit.height, 480);
  EXPECT_TRUE(wholeScale(fit, 320, 240));
}

TEST(ScreenFit, OtherScalesFillOneSideAndKeepTheAspect) {
  FitRect wide = fitPicture(800, 600, 1920, 1080);  // pillars left and right
  EXPECT_EQ(wide.height, 1080);
  EXPECT_EQ(wide.width, 1440);
  EXPECT_EQ(wide.x, 240);
  EXPECT_EQ(wide.y, 0);
  EXPECT_FALSE(wholeScale(wide, 800, 600));

  FitRect tall = fitPicture(1280, 720, 1024, 768);  // bars above and below
  EXPECT_EQ(tall.width, 1024);
  EXPECT_EQ(tall.height, 576);
  EXPECT_EQ(tall.y, 96);

  FitRect none = fitPicture(0, 480, 1024, 768);
  EXPECT_EQ(none.width, 0);
  none = fitPicture(640, 480, 0, 768);
  EXPECT_EQ(none.height, 0);
}

TEST(ScreenFit, ScreenPointsMapBackToPicturePixelsAndBarsToTheEdge) {
  FitRect fit = fitPicture(640, 480, 1280, 1024);
  int px = -1, py = -1;
  screenToPicture(fit, 640, 480, 0, 32, &px, &py);
  EXPECT_EQ(px, 0);
  EXPECT_EQ(py, 0);
  screenToPicture(fit, 640, 480, 1279, 991, &px, &py);
  EXPECT_EQ(px, 639);
  EXPECT_EQ(py, 479);
  screenToPicture(fit, 640, 480, 641, 33, &px, &py);
  EXPECT_EQ(px, 320);
  EXPECT_EQ(py, 0);
  screenToPicture(fit, 640, 480, 500, 5, &px, &py);  // on the top bar
  EXPECT_EQ(py, 0);
  screenToPicture(fit, 640, 480, 500, 1020, &px, &py);  // on the bottom bar
  EXPECT_EQ(py, 479);
}

// A window on a scaled desktop is sized in the desktop's units so that its drawable
// holds the client area at one screen pixel per pixel: never fewer pixels (the
// picture would be cut or have to be squeezed), at most one scale step more.
TEST(ScreenFit, WindowUnitsGiveTheClientAreaOneScreenPixelPerPixel) {
  struct Case {
    int pixels, unitsNow, drawableNow, units;
  } cases[] = {
      {640, 640, 640, 640},    // an ordinary screen
      {640, 800, 1600, 320},   // 2x
      {499, 800, 1600, 250},   // 2x, an odd height: one row of black
      {640, 640, 960, 427},    // 1.5x: 426.7 units rounds up
      {640, 640, 800, 512},    // 1.25x, exact
      {1024, 427, 640, 684},   // 1.5x measured on a window already rounded
      {640, 300, 900, 214},    // 3x
      {1, 640, 1280, 1},       // never zero units
      {640, 0, 1280, 640},     // extents unknown (a window not yet sized)
      {640, 640, 0, 640},
  };
  for (const Case& c : cases)
    EXPECT_EQ(windowUnitsFor(c.pixels, c.unitsNow, c.drawableNow), c.units)
        << c.pixels << " pixels, " << c.unitsNow << " units now on " << c.drawableNow;

  // Every size at scales that are not whole numbers: the drawable the window gets
  // (units times the scale, rounded down as a compositor may) still holds it all.
  for (auto [units, drawable] : {std::pair{4, 5}, std::pair{2, 3}, std::pair{4, 7}, std::pair{1707, 2560}}) {
    for (int pixels = 100; pixels <= 1100; ++pixels) {
      const int got = windowUnitsFor(pixels, units, drawable);
      const int64_t gives = int64_t{got} * drawable / units;
      ASSERT_GE(gives, pixels) << pixels << " pixels at " << drawable << "/" << units;
      ASSERT_LT(int64_t{got - 1} * drawable / units, pixels) << pixels << " pixels at " << drawable << "/" << units;
    }
  }
}

}  // namespace
}  // namespace platform::sdl
