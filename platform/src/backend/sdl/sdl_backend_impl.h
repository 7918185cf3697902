// The sdl backend's one state record and the operations its files share:
// sdl_backend.cpp follows the window manager's main window, sdl_present.cpp draws
// the screen, sdl_input.cpp turns SDL's events into the user's input.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "backend/backend.h"
#include "backend/sdl/screen_fit.h"
#include "backend/sdl/vertical_blank.h"

namespace platform::sdl {

class SdlBackend final : public Backend {
 public:
  SdlBackend(SDL_Window* window, SDL_Renderer* renderer, const DesktopInfo& native);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  const char* name() const override { return "sdl"; }
  DesktopInfo nativeDesktop() const override { return native_; }
  bool setDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override;
  void setExclusiveWindow(HWND window) override;
  void windowChanged(const WindowView& view) override;
  void windowDestroyed(HWND window) override;
  void present(const desktop::ScreenMemory& screen) override;
  void framePresented(InputSink&) override {}
  void pumpEvents(InputSink& sink) override;
  void waitForEvents(int64_t timeoutMs) override;
  int messageBox(const MessageBoxRequest& request) override;
  void beep(UINT) override {}
  void cursorChanged(bool visible, const RECT* clip) override;
  void waitVerticalBlank() override;

 private:
  // ---- window (sdl_backend.cpp) ----
  bool fullScreen() const { return exclusive_ != nullptr; }
  int barPixels() const { return view_.menuBarHeight; }  // rows of the host rectangle above the client area
  void applyGeometry();
  void applyIcon(const resources::Blob& image);
  void syncHostWindow();
  void applySizeLimits(InputSink& sink);
  void liftSizeLimits();
  void applyCursor();
  void updateResizable();

  // ---- drawing (sdl_present.cpp) ----
  void redraw();
  void drawWindowed(const desktop::ScreenMemory& screen, int outWidth, int outHeight);
  void drawFullScreen(const desktop::ScreenMemory& screen, int outWidth, int outHeight);
  bool uploadPicture(const desktop::ScreenMemory& screen, const RECT& source);
  FitRect fullScreenFit() const;

  // ---- input (sdl_input.cpp) ----
  void handleEvent(const SDL_Event& event, InputSink& sink);
  void handleWindowEvent(const SDL_WindowEvent& event, InputSink& sink);
  void handleKey(const SDL_KeyboardEvent& event, InputSink& sink);
  void handleMouseMotion(int x, int y, InputSink& sink);
  void handleMouseButton(const SDL_MouseButtonEvent& event, InputSink& sink);
  bool toScreen(int x, int y, POINT* screen) const;
  void userMoved(int x, int y, InputSink& sink);

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  DesktopInfo native_;
  // The screen memory as last presented: the window manager's, which outlives its
  // backend. A window uncovered or resized between presents is drawn again from it.
  const desktop::ScreenMemory* screen_ = nullptr;
  SDL_Texture* picture_ = nullptr;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  std::vector<uint32_t> rowBuffer_;

  HWND hwnd_ = nullptr;
  WindowView view_;
  bool shown_ = false;
  HWND exclusive_ = nullptr;
  // What the host window is (full screen, minimised), as far as we last set it or
  // heard from the window manager. It follows the program's state in one place
  // (syncHostWindow), between batches of events: a rebuild that leaves and
  // re-enters exclusive mode at once leaves the host as it was.
  bool hostFullScreen_ = false;
  bool hostMinimized_ = false;
  // After we change the host's state the window manager moves the focus about for
  // a moment; a loss of focus then counts only if it lasts.
  static constexpr Uint32 kSettleMs = 500;
  static constexpr Uint32 kFollowMs = 1000;
  Uint32 settleUntil_ = 0;
  bool focusLossPending_ = false;
  // The window manager minimised or restored the window and the program has not
  // followed yet (its SC_MINIMIZE or SC_RESTORE is still in the queue): until it
  // does, or a moment passes, the host is not set back to the program's old state.
  Uint32 followHostUntil_ = 0;
  // What the program will be once it has read the SC_MINIMIZE or SC_RESTORE we
  // posted last: one batch of events can hold a minimise and the restore after it,
  // and the restore must be passed on although the program is not minimised yet.
  std::optional<bool> programWillBeMinimized_;
  bool programMinimized() const { return programWillBeMinimized_.value_or(view_.minimized); }
  bool deferGeometry_ = false;    // while a batch of the user's events is read
  bool geometryDeferred_ = false;
  bool limitsDirty_ = true;  // the window procedure's size limits are to be asked again
  SDL_Point minClient_{0, 0}, maxClient_{0, 0};
  bool holdPosition_ = false;  // until the window manager reports where it put the window
  std::vector<SDL_Point> requestedSizes_;  // sizes we asked for, whose reports are not the user's
  uint32_t modeWidth_ = 0;
  uint32_t modeHeight_ = 0;
  uint32_t modeBits_ = 32;
  const unsigned char* icon_ = nullptr;
  float hidpi_ = 1.0f;  // drawable pixels per window unit
  bool redrawWanted_ = true;

  bool cursorVisible_ = true;
  bool clipped_ = false;
  RECT clip_{};

  VerticalBlank vblank_;
  bool vsyncOn_ = false;
};

}  // namespace platform::sdl
