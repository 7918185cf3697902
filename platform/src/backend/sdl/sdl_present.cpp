// Drawing the window: the screen memory under the menu bar and client area at one
// screen pixel per pixel (or, in full screen, the whole display mode scaled to fill
// the screen). The window manager has painted the menus into it. Only the shown
// part of the screen is converted and uploaded, so the copy costs one window per
// frame.
#include <algorithm>
#include <cstring>

#include "backend/sdl/pixel_convert.h"
#include "backend/sdl/sdl_backend_impl.h"
#include "core/desktop.h"

namespace platform::sdl {

void SdlBackend::present(const desktop::ScreenMemory& screen) {
  screen_ = &screen;
  const bool waited = vblank_.takePresentRequest();
  if (waited != vsyncOn_ && SDL_RenderSetVSync(renderer_, waited ? 1 : 0) == 0) vsyncOn_ = waited;
  redraw();
  vblank_.presented(waited && vsyncOn_);
}

FitRect SdlBackend::fullScreenFit() const {
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  return fitPicture(modeWidth_, modeHeight_, outW, outH);
}

void SdlBackend::redraw() {
  redrawWanted_ = false;
  if (!shown_ || view_.minimized) return;
  int outW = 0, outH = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0 || outW <= 0 || outH <= 0) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (!screen_) {
    // Nothing presented yet: the window is black until the first picture.
  } else if (fullScreen()) {
    drawFullScreen(*screen_, outW, outH);
  } else {
    drawWindowed(*screen_, outW, outH);
  }
  SDL_RenderPresent(renderer_);
}

bool SdlBackend::uploadPicture(const desktop::ScreenMemory& screen, const RECT& source) {
  const int width = source.right - source.left;
  const int height = source.bottom - source.top;
  if (width <= 0 || height <= 0 || screen.bytes.empty()) return false;
  if (!picture_ || width > pictureWidth_ || height > pictureHeight_) {
    if (picture_) SDL_DestroyTexture(picture_);
    pictureWidth_ = std::max(width, pictureWidth_);
    pictureHeight_ = std::max(height, pictureHeight_);
    // X8R8G8B8, the layout of a 32-bit screen: its rows go up unconverted.
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, pictureWidth_,
                                 pictureHeight_);
    if (!picture_) return false;
  }
  void* pixels = nullptr;
  int pitch = 0;
  SDL_Rect area{0, 0, width, height};
  if (SDL_LockTexture(picture_, &area, &pixels, &pitch) != 0) return false;
  const uint32_t bytesPerPixel = screen.bitsPerPixel / 8;
  for (int row = 0; row < height; ++row) {
    const uint8_t* from = screen.bytes.data() + static_cast<size_t>(source.top + row) * screen.pitch +
                          static_cast<size_t>(source.left) * bytesPerPixel;
    auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(row) * pitch);
    if (screen.bitsPerPixel == 32)
      std::memcpy(to, from, static_cast<size_t>(width) * 4);
    else
      convertRowToXrgb(from, screen.bitsPerPixel, to, static_cast<uint32_t>(width));
  }
  SDL_UnlockTexture(picture_);
  return true;
}

void SdlBackend::drawWindowed(const desktop::ScreenMemory& screen, int, int) {
  const RECT& host = view_.hostRect;
  // The part of the window that lies on the desktop; the rest stays black.
  RECT visible{std::max<LONG>(host.left, 0), std::max<LONG>(host.top, 0),
               std::min<LONG>(host.right, static_cast<LONG>(screen.width)),
               std::min<LONG>(host.bottom, static_cast<LONG>(screen.height))};
  if (uploadPicture(screen, visible)) {
    // One screen pixel per pixel, also on a scaled desktop (the window was sized in
    // its units for that); nearest sampling keeps it exact whatever full screen last
    // chose for the texture.
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    const int width = visible.right - visible.left;
    const int height = visible.bottom - visible.top;
    SDL_Rect from{0, 0, width, height};
    SDL_Rect to{visible.left - host.left, visible.top - host.top, width, height};
    SDL_RenderCopy(renderer_, picture_, &from, &to);
  }
}

void SdlBackend::drawFullScreen(const desktop::ScreenMemory& screen, int outW, int outH) {
  RECT whole{0, 0, static_cast<LONG>(screen.width), static_cast<LONG>(screen.height)};
  FitRect fit = fitPicture(screen.width, screen.height, outW, outH);
  if (uploadPicture(screen, whole)) {
    SDL_SetTextureScaleMode(picture_,
                            wholeScale(fit, screen.width, screen.height) ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_Rect from{0, 0, static_cast<int>(screen.width), static_cast<int>(screen.height)};
    SDL_Rect to{fit.x, fit.y, fit.width, fit.height};
    SDL_RenderCopy(renderer_, picture_, &from, &to);
  }
}

}  // namespace platform::sdl
