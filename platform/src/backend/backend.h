// The seam between the window manager and the host that shows it: a headless
// virtual screen for tests and unattended runs, or a real window (SDL2). The window
// manager owns the one backend and everything a Windows user sees of a window: the
// frame, the menu bar and its popups (painted into the screen memory), menu tracking
// and every message. A backend does only what the host must do:
//
//   1. Open, show, place, minimise and close the host window that shows the main
//      window (windowChanged, windowDestroyed), with its title, icon and whether the
//      user may size it.
//   2. Present pixels: the screen memory under the window's host rectangle (its menu
//      bar and client area), or the whole display mode while a window holds the
//      screen exclusively, with the host's own scaling and pacing (present,
//      setDisplayMode, setExclusiveWindow, waitVerticalBlank).
//   3. Deliver raw input through InputSink from pumpEvents (and framePresented): keys
//      as virtual-key codes, the mouse in screen coordinates wherever it is over the
//      host window (menu bar included), focus, the window's buttons, the user's move
//      and resize of the host window, and the close request.
//   4. Optionally show a host message box where that is nicer than a painted one
//      (messageBox), beep, and show, hide or confine the host's pointer.
//
// A backend never calls the Win32 API nor sends messages: what the user did reaches
// windows only through InputSink. Everything is called on the program's one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/desktop.h"
#include "platform/resources.h"
#include "platform/win32.h"

namespace platform {

// What the user does, as the window manager receives it. The window manager turns
// each call into the messages Windows would deliver (posted or sent), and routes
// keys and the mouse to the menus first while they are in use.
class InputSink {
 public:
  // A key goes down or up; a second down of a held key is an auto-repeat.
  virtual void keyEvent(UINT vk, bool down) = 0;
  // Screen coordinates, menu bar included.
  virtual void mouseMove(int screenX, int screenY) = 0;
  virtual void mouseButton(UINT vkButton, bool down) = 0;
  // SC_MINIMIZE, SC_RESTORE, SC_CLOSE ... for the main window.
  virtual void systemCommand(WPARAM command) = 0;
  virtual void activation(bool active) = 0;
  // The user drags the main window's frame to this client size.
  virtual void userResize(int clientWidth, int clientHeight) = 0;
  // The user moved the host window: the top-left of the host rectangle is now here.
  virtual void userMove(int screenX, int screenY) = 0;
  // The client sizes (x wide, y high) that the main window's procedure lets the user
  // drag it to: what its WM_SIZING makes of the smallest and of a very large frame.
  // False when there is no main window that may be sized.
  virtual bool clientSizeLimits(POINT* smallest, POINT* largest) = 0;

  // ---- what only a key script does (headless) ----
  // The user opens the menu bar and walks to the item with this command number and
  // picks it, through the same menu tracking as the mouse and keys; false when the
  // main window's menu has no such item or it is greyed.
  virtual bool menuCommand(UINT command) = 0;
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

// The main window as the host shows it.
struct WindowView {
  HWND window = nullptr;  // an identity only: never passed back to the Win32 API
  bool visible = false;
  bool minimized = false;
  bool resizable = false;  // the user may drag its frame
  RECT windowRect{};       // screen coordinates, frame included
  RECT clientRect{};       // screen coordinates
  // What the host window shows, in screen coordinates: the menu bar (when there is
  // one) and the client area under it. The window manager paints the bar.
  RECT hostRect{};
  int menuBarHeight = 0;  // rows of hostRect above the client area
  // The window class's icon as a BMP image that lives as long as the program; none
  // when data is null.
  resources::Blob icon;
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
  // host rectangle. The menus are already painted into it.
  virtual void present(const desktop::ScreenMemory& screen) = 0;
  // One presentation (Flip, or Blt to the primary surface) happened; a key script
  // counts its frames by it.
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
  // Whether the host's pointer shows, and where it is confined (null: free, screen
  // coordinates otherwise). The window manager keeps it shown and free while the
  // menus are in use.
  virtual void cursorChanged(bool visible, const RECT* clip) = 0;

  // Blocks until the next vertical blank; headless returns at once.
  virtual void waitVerticalBlank() = 0;
};

// Each backend folder makes its backend known by registering a maker under its name
// (a static registration in its own sources). The window manager knows only this
// list: a program has the backends it was linked with.
struct ScriptAction;
struct BackendMaker {
  const char* name = nullptr;
  // Chosen when VANTREL_BACKEND is unset and this says so (sdl: a display is named).
  bool (*wantedByDefault)() = nullptr;
  // Null with a message in `error` when the backend cannot start here. `script` is
  // the key script to replay; a backend that cannot replay it says so.
  std::unique_ptr<Backend> (*make)(std::vector<ScriptAction> script, const DesktopInfo& desktop,
                                   std::string& error) = nullptr;
};
// Registers at static initialisation; returns true so that it can initialise a constant.
bool registerBackend(const BackendMaker& maker);

// Picks the backend from VANTREL_BACKEND (a registered name, or unset: the first one
// that wants to be the default, else headless). Returns null with a message in
// `error` for a value it does not know or cannot honour.
// `desktop` is the virtual screen a headless backend reports as its own.
std::unique_ptr<Backend> createBackendFromEnvironment(std::vector<ScriptAction> script, const DesktopInfo& desktop,
                                                      std::string& error);
// The headless backend without a script: the window manager's backend before a
// program picks one and after it ends. Every program links it; stops with a message
// when it is missing from the link.
std::unique_ptr<Backend> createHeadlessBackend();

}  // namespace platform
