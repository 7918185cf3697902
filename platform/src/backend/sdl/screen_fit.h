// Where the picture goes on the real screen: a display mode's picture scaled to fill
// the screen with its aspect kept (black bars on the other sides), and the way back
// from a point on the screen to a pixel of the picture; and, for a window on a
// scaled desktop, the window size that shows the client area at one screen pixel
// per pixel.
#pragma once

#include <cstdint>

namespace platform::sdl {

struct FitRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The largest rectangle of the picture's aspect inside `outWidth` x `outHeight`,
// centred. When a whole-number scale fills it within one pixel, that scale is used
// exactly, so the picture stays sharp. Empty for an empty picture or screen.
FitRect fitPicture(uint32_t pictureWidth, uint32_t pictureHeight, int outWidth, int outHeight);
// Whether `fit` shows the picture at a whole-number scale (sampling by nearest pixel
// then loses nothing).
bool wholeScale(const FitRect& fit, uint32_t pictureWidth, uint32_t pictureHeight);
// The picture pixel under screen point (x, y), clamped into the picture.
void screenToPicture(const FitRect& fit, uint32_t pictureWidth, uint32_t pictureHeight, int x, int y, int* px,
                     int* py);
// A window's extent along one axis in the window system's units (the desktop's
// scaled units on a HiDPI screen), for a drawable of at least `pixels` screen
// pixels, given the window's present extent in units and in drawable pixels. A
// window is never stretched to fit: its picture is drawn one screen pixel per
// pixel, so the drawable must hold all of it; a scale that is not a whole number
// leaves at most one column or row of black beyond it. `pixels` itself when the
// present extents are unknown (not positive).
int windowUnitsFor(int pixels, int unitsNow, int drawableNow);

}  // namespace platform::sdl
