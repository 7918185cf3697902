/*
 * Integer geometry between a picture, the screen and window units. Products are formed in 64 bits
 * and before the division, to avoid overflow and early rounding.
 */
#include "backend/sdl/screen_fit.h"

#include <algorithm>
#include <cstdint>

namespace platform::sdl {

FitRect fitPicture(uint32_t pictureWidth, uint32_t pictureHeight, int outWidth, int outHeight) {
  if (pictureWidth == 0 || pictureHeight == 0 || outWidth <= 0 || outHeight <= 0) return {};
  const int64_t pw = pictureWidth;
  const int64_t ph = pictureHeight;
  int64_t width = outWidth;
  // Tries full width first, then full height: 640x480 on 1920x1080 would be 1440 high, so it
  // becomes 1440x1080 at x = 240.
  int64_t height = width * ph / pw;
  if (height > outHeight) {
    height = outHeight;
    width = height * pw / ph;
  }
  const int64_t whole = std::min<int64_t>(outWidth / pw, outHeight / ph);
  // On a 1281x961 screen 640x480 first fits as 1281x960; scale 2 is within one pixel, so 1280x960
  // is used.
  if (whole >= 1 && (width - whole * pw) <= 1 && (height - whole * ph) <= 1) {
    width = whole * pw;
    height = whole * ph;
  }
  return FitRect{static_cast<int>((outWidth - width) / 2), static_cast<int>((outHeight - height) / 2),
                 static_cast<int>(width), static_cast<int>(height)};
}

bool wholeScale(const FitRect& fit, uint32_t pictureWidth, uint32_t pictureHeight) {
  if (pictureWidth == 0 || pictureHeight == 0) return false;
  // Both axes must divide evenly and by the same factor.
  return fit.width % static_cast<int>(pictureWidth) == 0 && fit.height % static_cast<int>(pictureHeight) == 0 &&
         fit.width / static_cast<int>(pictureWidth) == fit.height / static_cast<int>(pictureHeight);
}

void screenToPicture(const FitRect& fit, uint32_t pictureWidth, uint32_t pictureHeight, int x, int y, int* px,
                     int* py) {
  // An empty rectangle maps to 0 instead of dividing by zero.
  int64_t fx = fit.width > 0 ? (int64_t{x} - fit.x) * pictureWidth / fit.width : 0;
  int64_t fy = fit.height > 0 ? (int64_t{y} - fit.y) * pictureHeight / fit.height : 0;
  // Points on the bars count as the nearest edge of the picture.
  if (x < fit.x) fx = 0;
  if (y < fit.y) fy = 0;
  *px = static_cast<int>(std::clamp<int64_t>(fx, 0, std::max<int64_t>(int64_t{pictureWidth} - 1, 0)));
  *py = static_cast<int>(std::clamp<int64_t>(fy, 0, std::max<int64_t>(int64_t{pictureHeight} - 1, 0)));
}

int windowUnitsFor(int pixels, int unitsNow, int drawableNow) {
  if (pixels <= 0 || unitsNow <= 0 || drawableNow <= 0) return pixels;
  // The ceiling of pixels / (drawableNow / unitsNow), in whole numbers.
  const int64_t units = (int64_t{pixels} * unitsNow + drawableNow - 1) / drawableNow;
  return static_cast<int>(std::max<int64_t>(units, 1));
}

}  // namespace platform::sdl
