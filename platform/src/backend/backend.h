// The seam between the Win32 layer and what shows it: a headless virtual screen for
// tests and unattended runs, or a real window (SDL2). The window manager owns the one
// backend; the backend tells the window manager about the user through InputSink.
// Everything is called on the program's one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/desktop.h"
#include "platform/win32.h"

namespace platform {

// What the user does, as the window manager receives it. The window manager turns
// each call into the messages Windows would deliver (posted or sent).
class InputSink {
 public:
  virtual void keyEvent(UINT vk, bool down) = 0;
  virtual void mouseMove(int screenX, int screenY) = 0;
  virtual void mouseButton(UINT vkButton, bool down) = 0;
  // SC_MINIMIZE, SC_RESTORE, SC_CLOSE ... for the main window.
  virtual void systemCommand(WPARAM command) = 0;
  // A menu item picked from the menu bar; false when it does not exist or is greyed.
  virtual bool menuCommand(UINT command) = 0;
  virtual void activation(bool active) = 0;
  // The user drags the main window's frame to this client size.
  virtual void userResize(int clientWidth, int clientHeight) = 0;
  // Another program (or the user) changed the desktop's mode.
  virtual void desktopChange(uint32_t width, uint32_t height, uint32_t bitsPerPixel) = 0;
  // An answer for the next message box.
  virtual void queueAnswer(int answer) = 0;

 protected:
  ~InputSink() = default;
};

struct DesktopInfo {
  uint32_t width = 1024;
  uint32_t height = 768;
  uint32_t bitsPerPixel = 32;
  uint32_t refreshRate = 60;
};

// The main window as the user sees it.
struct WindowView {
  HWND window = nullptr;
  bool visible = false;
  bool minimized = false;
  RECT windowRect{};  // screen coordinates
  RECT clientRect{};  // screen coordinates
  RECT menuBarRect{};  // screen coordinates; empty without a menu bar
  HMENU menu = nullptr;
  HICON icon = nullptr;
  std::string title;
};

struct MessageBoxRequest {
  HWND owner = nullptr;
  std::string text;
  std::string caption;
  UINT flags = 0;
  int defaultAnswer = IDOK;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* name() const = 0;

  // The real display's own mode (the machine's desktop when no real display exists).
  virtual DesktopInfo nativeDesktop() const = 0;
  // The display shows width x height x bpp from now on; false when it cannot.
  virtual bool setDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) = 0;
  // A window takes (non-null) or leaves (null) exclusive full-screen ownership.
  virtual void setExclusiveWindow(HWND window) = 0;

  // The window's placement, visibility, title, menu or icon changed.
  virtual void windowChanged(const WindowView& view) = 0;
  virtual void windowDestroyed(HWND window) = 0;
  // Shows the screen: the whole of it in exclusive mode, else the main window's
  // client area (and the menu bar above it).
  virtual void present(const desktop::ScreenMemory& screen) = 0;
  // One presentation (Flip, or Blt to the primary surface) happened.
  virtual void framePresented(InputSink& sink) = 0;
  // Delivers what the user did since the last call.
  virtual void pumpEvents(InputSink& sink) = 0;
  // The program found its queue empty and has presented nothing since it last did:
  // a pass of its loop that showed nothing (minimised, inactive, waiting).
  virtual void idlePass() {}
  // Blocks until the user may have done something, or for at most `timeoutMs`
  // (negative: no limit). May return early; the caller looks at its queue again.
  // A backend that cannot block returns at once, and the caller then polls.
  virtual void waitForEvents(int64_t timeoutMs) {}

  // A modal message box; returns the button chosen (IDOK ...).
  virtual int messageBox(const MessageBoxRequest& request) = 0;
  virtual void beep(UINT type) = 0;
  // The cursor's display count or confinement changed (clip null: free).
  virtual void cursorChanged(int displayCount, const RECT* clip) = 0;

  // Blocks until the next vertical blank; headless returns at once.
  virtual void waitVerticalBlank() = 0;
};

// Picks the backend from VANTREL_BACKEND ("headless", "sdl", or unset: sdl when it
// is compiled in and a display is there, else headless). Returns null with a message
// in `error` for a value it does not know or cannot honour.
// A headless backend replays `script` (an sdl one ignores it, with a warning);
// `desktop` is the virtual screen a headless backend reports as its own.
struct ScriptAction;
std::unique_ptr<Backend> createBackendFromEnvironment(std::vector<ScriptAction> script, const DesktopInfo& desktop,
                                                      std::string& error);
std::unique_ptr<Backend> createHeadlessBackend();

}  // namespace platform
