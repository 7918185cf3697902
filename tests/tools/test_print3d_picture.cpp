// A picture of the overlay for people to look at: the demo's first page window
// and help window, and a line of each font with every glyph and the key icons,
// over a grey background on a 640 x 480 target. It is written as a BMP to the
// test's temporary folder; the checks here only make sure that it shows text.
#include <cstdio>
#include <string>
#include <vector>

#include "print3d_device.h"

namespace {

using Print3DPicture = Print3DDeviceTest;

const char kEveryGlyph[] = "!\"$%&'()*+,-./0123456789:;=?@ABCDEFGHIJKLMNOPQRSTUVWXYZ\\_abcdefghijklmnopqrstuvwxyz";
const char kKeys[] = "\x01\x02\x03\x04";

bool WriteBmp(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  int rowBytes = (width * 3 + 3) & ~3;
  uint32_t imageBytes = (uint32_t)(rowBytes * height);
  unsigned char header[54] = {'B', 'M'};
  auto put = [&](int offset, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) header[offset + i] = (unsigned char)(value >> (8 * i));
  };
  put(2, 54 + imageBytes, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, (uint32_t)width, 4);
  put(22, (uint32_t)height, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, imageBytes, 4);
  bool ok = std::fwrite(header, 1, sizeof(header), file) == sizeof(header);
  std::vector<unsigned char> row((size_t)rowBytes, 0);
  for (int y = height - 1; y >= 0 && ok; y--) {
    for (int x = 0; x < width; x++) {
      uint32_t pixel = pixels[(size_t)(y * width + x)];
      row[(size_t)(3 * x)] = (unsigned char)pixel;
      row[(size_t)(3 * x + 1)] = (unsigned char)(pixel >> 8);
      row[(size_t)(3 * x + 2)] = (unsigned char)(pixel >> 16);
    }
    ok = std::fwrite(row.data(), 1, row.size(), file) == row.size();
  }
  return std::fclose(file) == 0 && ok;
}

void DrawDemoWindows() {
  DWORD help = D3DTPrint3DCreateWindow(50, 3);
  D3DTPrint3DSetWindow(help, 0x40A000A0, 0xFFFFFFFF, 0.5f, 1, 90, 55, 8);
  D3DTPrint3DSetWindowFlags(help, P3DW_HIDE_TITLE);
  D3DTPrint3DWindowOutput(help, "(CURSOR, A, Z) Move Vantrel\n(SPACE) Fire button.\n");
  int page = D3DTPrint3DCreateTitledWindow(1, 1, 45, "VANTREL Motion Blur  (2 of 3)",
                                           "A target texture is created which contains the motion blurred "
                                           "object along with the previous texture contents blended into it. "
                                           "This results in a recursive motion blur effect as previous renders "
                                           "of the motion blurred object are slowly fading out due to the alpha "
                                           "component.\n\n");
  D3DTPrint3DDisplayWindow((DWORD)page);
  D3DTPrint3DDisplayWindow(help);
}

void DrawFontLines() {
  D3DTPrint3DText(1, 47, 0.5f, 0xFFFFFFFF, "%.42s", kEveryGlyph);
  D3DTPrint3DText(1, 51, 0.5f, 0xFFFFFFFF, "%s %s", kEveryGlyph + 42, kKeys);
  D3DTPrint3DText(1, 56, 0.8f, 0xFFFFFF30, "%.36s", kEveryGlyph);
  D3DTPrint3DText(1, 62, 0.8f, 0xFFFFFF30, "%s %s", kEveryGlyph + 36, kKeys);
  D3DTPrint3DText(1, 69, 1.0f, 0xFF30FFFF, "Vantrel 0123456789 %s", kKeys);
  D3DTPrint3DText(1, 77, -1.0f, 0xFFFFFFFF, "%s %s", kEveryGlyph, kKeys);
  D3DTPrint3DText(1, 81, -1.0f, 0xFFFFFFFF, "The small font: fixed cells for figures 1234.50 and labels.");
  D3DTPrint3DText(60, 92, 0.6f, 0xFFFFFFFF, "Size 0.6 %s", kKeys);
}

TEST_F(Print3DPicture, TitledWindowHelpWindowAndBothFonts) {
  ASSERT_EQ(SetTextures(), 1);
  ClearTarget(0xFF808080);
  device->BeginScene();
  DrawDemoWindows();
  DrawFontLines();
  device->EndScene();

  std::vector<uint32_t> pixels;
  for (DWORD y = 0; y < targetHeight; y++) {
    for (DWORD x = 0; x < targetWidth; x++) pixels.push_back(Pixel((int)x, (int)y));
  }
  std::string path = ::testing::TempDir() + "print3d_picture.bmp";
  ASSERT_TRUE(WriteBmp(path, pixels, (int)targetWidth, (int)targetHeight));
  std::printf("Print3D picture: %s\n", path.c_str());

  // The title bar holds yellowish title text, the help window white text, and
  // the right half of the screen above the font lines is left grey.
  int titleText = 0, helpText = 0, untouched = 0, probed = 0;
  for (int y = 8; y < 30; y++) {
    for (int x = 10; x < 200; x++) titleText += Pixel(x, y) > 0xE0E000 && (Pixel(x, y) & 0xFF) < 0xA0;
  }
  for (int y = 438; y < 470; y++) {
    for (int x = 10; x < 300; x++) helpText += Pixel(x, y) > 0xF0F0F0;
  }
  for (int y = 0; y < 200; y++) {
    for (int x = 480; x < 640; x += 3) {
      probed++;
      untouched += Pixel(x, y) == 0x808080;
    }
  }
  EXPECT_GT(titleText, 100);
  EXPECT_GT(helpText, 100);
  EXPECT_EQ(untouched, probed);
}

}  // namespace
