// A block of A8R8G8B8 pixels that the menu painter draws into and the window manager
// lays over the screen memory (alpha 0: leave the screen as it is). Drawing is
// clipped to the block.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform::win32 {

struct MenuCanvas {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  void resize(int w, int h) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
  }
  // Sets every pixel, alpha included (0 leaves the block transparent).
  void clear(uint32_t argb) { std::fill(pixels.begin(), pixels.end(), argb); }
  uint32_t at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
  void put(int x, int y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = colour | 0xFF000000u;
  }
  void fill(int x, int y, int w, int h, uint32_t colour) { blend(x, y, w, h, colour | 0xFF000000u); }
  // Writes `argb` as given (alpha included) over the rectangle, clipped.
  void blend(int x, int y, int w, int h, uint32_t argb) {
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + w, width), bottom = std::min(y + h, height);
    for (int row = top; row < bottom; ++row)
      for (int col = left; col < right; ++col)
        pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)] = argb;
  }
};

}  // namespace platform::win32
