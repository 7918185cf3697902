#include "backend/sdl/sdl_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "backend/sdl/message_box.h"
#include "backend/sdl/sdl_backend_impl.h"

namespace platform {
namespace {

bool variableSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// The window goes to the display the environment names. Left to itself SDL would
// try its other video drivers too (a console's KMS/DRM, say) when that display
// cannot be opened; SDL_VIDEODRIVER, if the user set it, still decides.
void holdToNamedDisplays() {
  std::string drivers;
  if (variableSet("DISPLAY")) drivers = "x11";
  if (variableSet("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

// Whether an OpenGL renderer draws on the processor (Mesa's llvmpipe, softpipe or
// swrast: a machine without a GPU, or a virtual display). Asked of the renderer's
// own context, which SDL has made current.
bool drawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || SDL_strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  const char* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (!name) return false;
  for (const char* word : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (SDL_strstr(name, word)) return true;
  return false;
}

// SDL's own renderer by its index: with -1 a render-driver hint would still pick
// the OpenGL one.
int softwareDriverIndex() {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && SDL_strcmp(info.name, "software") == 0) return i;
  }
  return -1;
}

}  // namespace

std::unique_ptr<Backend> createSdlBackend(std::string& error) {
  holdToNamedDisplays();
  // A full-screen picture must not vanish when a message box takes the focus; and
  // closing the window is the program's business (SC_CLOSE), not SDL's.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open the display: ") + SDL_GetError();
    return nullptr;
  }
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
    error = std::string("cannot read the display's mode: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  DesktopInfo native;
  native.width = static_cast<uint32_t>(std::max(mode.w, 1));
  native.height = static_cast<uint32_t>(std::max(mode.h, 1));
  // A 24-bit X visual keeps its pixels in 32-bit words: that is a 32-bit desktop.
  native.bitsPerPixel = SDL_BYTESPERPIXEL(mode.format) == 4 ? 32 : SDL_BITSPERPIXEL(mode.format);
  native.refreshRate = mode.refresh_rate > 0 ? static_cast<uint32_t>(mode.refresh_rate) : 60;

  SDL_Window* window = SDL_CreateWindow("Tarvex", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
                                        SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
  if (!window) {
    error = std::string("cannot create a window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // The software renderer is made without vsync: SDL would give its window surface
  // a swap that waits, once and for good, on top of our own pacing (VerticalBlank),
  // and every present would sleep to the next refresh.
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  bool softwareAskedFor = driver && SDL_strcasecmp(driver, "software") == 0;
  SDL_Renderer* renderer =
      softwareAskedFor ? nullptr : SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  // OpenGL drawn on the processor costs many times what SDL's own renderer does
  // on the window's memory (bench/present_copy.cpp): take that one there, and
  // let its window surface go to the display directly, not through GL again.
  if (renderer && drawsInSoftware(renderer)) {
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    softwareAskedFor = true;
  }
  if (softwareAskedFor) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!renderer) renderer = SDL_CreateRenderer(window, softwareDriverIndex(), SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    error = std::string("cannot draw into the window: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::make_unique<sdl::SdlBackend>(window, renderer, native);
}

}  // namespace platform

namespace platform::sdl {

SdlBackend::SdlBackend(SDL_Window* window, SDL_Renderer* renderer, const DesktopInfo& native)
    : window_(window), renderer_(renderer), native_(native) {
  modeWidth_ = native.width;
  modeHeight_ = native.height;
  modeBits_ = native.bitsPerPixel;
  vblank_.setRefreshRate(native.refreshRate);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  const bool swapWaits = (info.flags & SDL_RENDERER_ACCELERATED) && (info.flags & SDL_RENDERER_PRESENTVSYNC);
  vblank_.setSwapWaits(swapWaits);
  vsyncOn_ = swapWaits;
  // Key messages carry virtual-key codes; characters come from TranslateMessage.
  SDL_StopTextInput();
}

SdlBackend::~SdlBackend() {
  if (picture_) SDL_DestroyTexture(picture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// ---- the display -----------------------------------------------------------

bool SdlBackend::setDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  // The real display keeps its mode: a display mode is shown scaled to fill it.
  modeWidth_ = width;
  modeHeight_ = height;
  modeBits_ = bitsPerPixel;
  return true;
}

void SdlBackend::setExclusiveWindow(HWND window) {
  if (window == exclusive_) return;
  exclusive_ = window;
  redrawWanted_ = true;
}

// The host window's one state machine: full screen while a window holds exclusive
// mode, minimised while the program's window is, a plain window otherwise. SDL
// itself takes a full-screen window out of full screen while it is minimised and
// back when it is restored; a rebuild that leaves and re-enters exclusive mode in
// one go changes nothing here, so the window manager sees no change of full
// screen and answers with no focus changes that would read as the user leaving.
void SdlBackend::syncHostWindow() {
  if (!shown_) return;
  // A program that has not followed the window manager in a while never will (its
  // window procedure ignored the command): the host follows the program again.
  if (programWillBeMinimized_ && SDL_TICKS_PASSED(SDL_GetTicks(), followHostUntil_)) programWillBeMinimized_.reset();
  const bool wantMinimized = view_.minimized;
  const bool wantFullScreen = fullScreen();
  bool changed = false;
  if (hostFullScreen_ && !wantFullScreen) {
    SDL_SetWindowFullscreen(window_, 0);
    hostFullScreen_ = false;
    // Leaving full screen, SDL and the window manager put the window back where
    // it was; a move asked for now would be made before the window is framed
    // again and land a frame's width off. The window's next move tells the
    // program where it is.
    holdPosition_ = true;
    changed = true;
  }
  if (wantMinimized != hostMinimized_ && SDL_TICKS_PASSED(SDL_GetTicks(), followHostUntil_)) {
    if (wantMinimized) SDL_MinimizeWindow(window_);
    else SDL_RestoreWindow(window_);
    hostMinimized_ = wantMinimized;
    changed = true;
  }
  if (wantFullScreen && !hostFullScreen_) {
    liftSizeLimits();
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    hostFullScreen_ = true;
    changed = true;
  }
  if (!changed) return;
  settleUntil_ = SDL_GetTicks() + kSettleMs;
  updateResizable();
  redrawWanted_ = true;
  applyCursor();
  if (!hostFullScreen_ && !hostMinimized_) applyGeometry();
}

// ---- the main window -------------------------------------------------------

void SdlBackend::windowChanged(const WindowView& view) {
  if (!hwnd_ && view.visible) hwnd_ = view.window;  // the first window shown is the program's
  if (view.window != hwnd_) return;
  if (view.title != view_.title || !shown_) SDL_SetWindowTitle(window_, view.title.c_str());
  if (view.icon.data != icon_) applyIcon(view.icon);
  const bool resizableChanged = view.resizable != view_.resizable;
  // The program read our last command when its window turns the way it asked.
  if (view.minimized != view_.minimized && programWillBeMinimized_ == view.minimized) programWillBeMinimized_.reset();
  view_ = view;
  if (resizableChanged && shown_) updateResizable();
  redrawWanted_ = true;
  limitsDirty_ = true;

  if (!view.visible) {
    if (shown_) SDL_HideWindow(window_);
    shown_ = false;
    return;
  }
  if (!shown_) {
    applyGeometry();
    SDL_ShowWindow(window_);
    shown_ = true;
    updateResizable();
  }
  if (!programWillBeMinimized_ && view.minimized == hostMinimized_) followHostUntil_ = 0;  // it has caught up
  if (!view.minimized) applyGeometry();
}

void SdlBackend::windowDestroyed(HWND window) {
  if (window != hwnd_) return;
  SDL_HideWindow(window_);
  hwnd_ = nullptr;
  shown_ = false;
  view_ = WindowView{};
  programWillBeMinimized_.reset();
}

void SdlBackend::applyGeometry() {
  if (!hwnd_ || fullScreen() || view_.minimized) return;
  if (deferGeometry_ || hostFullScreen_ || hostMinimized_) {
    geometryDeferred_ = true;
    return;
  }
  int windowW = 0, windowH = 0, drawableW = 0, drawableH = 0;
  SDL_GetWindowSize(window_, &windowW, &windowH);
  SDL_GetRendererOutputSize(renderer_, &drawableW, &drawableH);
  hidpi_ = windowW > 0 && drawableW > 0 ? static_cast<float>(drawableW) / static_cast<float>(windowW) : 1.0f;

  // The client area keeps its pixel size: on a HiDPI screen the window is made
  // smaller in the desktop's units so that each picture pixel is one screen pixel.
  const int clientW = view_.clientRect.right - view_.clientRect.left;
  const int clientH = view_.clientRect.bottom - view_.clientRect.top;
  const int wantW = windowUnitsFor(clientW, windowW, drawableW);
  const int wantH = windowUnitsFor(clientH + barPixels(), windowH, drawableH);
  if (wantW > 0 && wantH > 0 && (wantW != windowW || wantH != windowH)) {
    SDL_SetWindowSize(window_, wantW, wantH);
    requestedSizes_.push_back(SDL_Point{wantW, wantH});
    if (requestedSizes_.size() > 8) requestedSizes_.erase(requestedSizes_.begin());
  }

  const int barUnits = static_cast<int>(std::lround(static_cast<float>(barPixels()) / hidpi_));
  int x = 0, y = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  const int wantX = view_.clientRect.left;
  const int wantY = view_.clientRect.top - barUnits;
  if (!holdPosition_ && (x != wantX || y != wantY)) SDL_SetWindowPosition(window_, wantX, wantY);
}

// The window manager is told the client sizes that the window procedure allows, so
// that its maximise and its drags stay inside them: a maximised window otherwise
// grows past the largest picture the program draws.
void SdlBackend::applySizeLimits(InputSink& sink) {
  if (!limitsDirty_ || !hwnd_ || !shown_ || view_.minimized) return;
  limitsDirty_ = false;
  if (!view_.resizable) return;
  POINT smallest{}, largest{};
  if (!sink.clientSizeLimits(&smallest, &largest)) return;
  const SDL_Point minClient{static_cast<int>(smallest.x), static_cast<int>(smallest.y)};
  const SDL_Point maxClient{static_cast<int>(largest.x), static_cast<int>(largest.y)};
  if (minClient.x == minClient_.x && minClient.y == minClient_.y && maxClient.x == maxClient_.x &&
      maxClient.y == maxClient_.y)
    return;
  minClient_ = minClient;
  maxClient_ = maxClient;
  int windowW = 0, windowH = 0, drawableW = 0, drawableH = 0;
  SDL_GetWindowSize(window_, &windowW, &windowH);
  SDL_GetRendererOutputSize(renderer_, &drawableW, &drawableH);
  const int bar = barPixels();
  SDL_SetWindowMinimumSize(window_, windowUnitsFor(minClient.x, windowW, drawableW),
                           windowUnitsFor(minClient.y + bar, windowH, drawableH));
  // A window procedure that sets no upper limit leaves the window manager's own.
  constexpr int kLarge = 16384;
  if (maxClient.x >= kLarge || maxClient.y >= kLarge) return;
  SDL_SetWindowMaximumSize(window_, windowUnitsFor(maxClient.x, windowW, drawableW),
                           windowUnitsFor(maxClient.y + bar, windowH, drawableH));
}

void SdlBackend::liftSizeLimits() {
  // Full screen is the screen's size, whatever a window of the program may be.
  constexpr int kUnlimited = 16384;
  SDL_SetWindowMaximumSize(window_, kUnlimited, kUnlimited);
  minClient_ = maxClient_ = SDL_Point{0, 0};
  limitsDirty_ = true;
}

void SdlBackend::updateResizable() {
  const bool sizable = !hostFullScreen_ && hwnd_ && view_.resizable;
  SDL_SetWindowResizable(window_, sizable ? SDL_TRUE : SDL_FALSE);
}

void SdlBackend::applyIcon(const resources::Blob& image) {
  icon_ = image.data;
  if (!image.data) return;
  SDL_RWops* stream = SDL_RWFromConstMem(image.data, static_cast<int>(image.size));
  if (SDL_Surface* surface = stream ? SDL_LoadBMP_RW(stream, 1) : nullptr) {
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
  }
}

// ---- cursor, boxes, pacing -------------------------------------------------

void SdlBackend::cursorChanged(bool visible, const RECT* clip) {
  cursorVisible_ = visible;
  clipped_ = clip != nullptr;
  if (clip) clip_ = *clip;
  applyCursor();
}

void SdlBackend::applyCursor() {
  SDL_ShowCursor(cursorVisible_ ? SDL_ENABLE : SDL_DISABLE);
  if (!clipped_ || !shown_) {
    SDL_SetWindowMouseRect(window_, nullptr);
    return;
  }
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  SDL_Rect area{};
  if (fullScreen()) {
    FitRect fit = fullScreenFit();
    const double sx = modeWidth_ ? static_cast<double>(fit.width) / modeWidth_ : 1.0;
    const double sy = modeHeight_ ? static_cast<double>(fit.height) / modeHeight_ : 1.0;
    area = SDL_Rect{fit.x + static_cast<int>(clip_.left * sx), fit.y + static_cast<int>(clip_.top * sy),
                    static_cast<int>((clip_.right - clip_.left) * sx), static_cast<int>((clip_.bottom - clip_.top) * sy)};
  } else {
    area = SDL_Rect{clip_.left - view_.clientRect.left, clip_.top - view_.clientRect.top + barPixels(),
                    clip_.right - clip_.left, clip_.bottom - clip_.top};
  }
  // Window units, as SDL takes them.
  area.x = static_cast<int>(static_cast<float>(area.x) / hidpi_);
  area.y = static_cast<int>(static_cast<float>(area.y) / hidpi_);
  area.w = std::max(1, static_cast<int>(static_cast<float>(area.w) / hidpi_));
  area.h = std::max(1, static_cast<int>(static_cast<float>(area.h) / hidpi_));
  SDL_SetWindowMouseRect(window_, &area);
}

int SdlBackend::messageBox(const MessageBoxRequest& request) {
  int answer = showMessageBox(shown_ ? window_ : nullptr, request);
  // The box took the keyboard; keys it swallowed must not stay down for the program.
  SDL_PumpEvents();
  return answer;
}

void SdlBackend::waitVerticalBlank() { vblank_.wait(); }

// Waits in SDL's own queue (the event stays there for pumpEvents), so a key, a click
// or an expose wakes the program at once; bounded all the same, so that nothing the
// program waits for is ever late by more than a quarter of a second.
void SdlBackend::waitForEvents(int64_t timeoutMs) {
  constexpr int64_t kLongestWaitMs = 250;
  const int64_t wait = timeoutMs < 0 ? kLongestWaitMs : std::min(timeoutMs, kLongestWaitMs);
  SDL_WaitEventTimeout(nullptr, static_cast<int>(wait));
}

}  // namespace platform::sdl
