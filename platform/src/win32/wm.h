// The window manager: the one instance of everything the Win32 subset keeps
// (classes, windows, the message queue, timers, menus, GDI objects, key state,
// cursor, logs, the desktop) and the internal operations its files share. The API
// functions in the other files of this folder are thin shells over it.
//
// Re-entrancy rule: any call that sends a message can create or destroy windows, so
// code never keeps a Window pointer across a send; it looks the handle up again.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backend/backend.h"
#include "check/check.h"
#include "core/desktop.h"
#include "platform/testing_win32.h"
#include "platform/win32.h"

namespace platform::win32 {

// Internal SetWindowPos flags (the system's own, never passed by callers): the client
// area kept its size / its position, so DefWindowProc sends no WM_SIZE / WM_MOVE.
constexpr UINT kSwpNoClientSize = 0x0800;
constexpr UINT kSwpNoClientMove = 0x1000;

struct WindowClass {
  std::string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int classExtra = 0;
  int windowExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON smallIcon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
};

struct Window {
  HWND handle = nullptr;
  std::string className;
  WNDPROC proc = nullptr;
  std::string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  std::vector<uint8_t> extraBytes;
  RECT rect{};         // window rectangle, screen coordinates
  RECT normalRect{};   // the rectangle to restore to while minimised or maximised
  RECT clientInsets{};  // non-client thickness left, top, right, bottom (at last layout)
  bool menuBarShown = false;  // the layout reserved a menu bar
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  bool enabled = true;
  bool needsPaint = false;
  bool needsErase = false;
  bool destroying = false;
  RECT updateRect{};  // client coordinates
};

struct Timer {
  HWND window = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  uint64_t dueMs = 0;
};

struct MenuItem {
  UINT flags = 0;  // MF_* type and state bits
  UINT_PTR id = 0;
  HMENU submenu = nullptr;
  std::string text;
};

struct Menu {
  bool popup = false;
  std::vector<MenuItem> items;
};

enum class GdiKind : uint8_t { Pen, Brush, Font, Bitmap };

struct Bitmap {
  bool dibSection = true;
  LONG width = 0;
  LONG height = 0;  // as in the file: positive bottom-up, negative top-down
  WORD bitsPerPixel = 0;
  DWORD compression = BI_RGB;
  DWORD bitfields[3] = {0, 0, 0};
  LONG stride = 0;
  std::vector<RGBQUAD> palette;
  std::vector<uint8_t> bits;
};

struct GdiObject {
  GdiKind kind = GdiKind::Brush;
  bool stock = false;
  bool hollow = false;  // null pen / null brush
  COLORREF color = 0;
  std::unique_ptr<Bitmap> bitmap;
};

enum class DcSurface : uint8_t { Screen, Client, Window };

struct DeviceContext {
  HWND window = nullptr;
  DcSurface surface = DcSurface::Screen;
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ font = nullptr;
  int backgroundMode = OPAQUE;
  COLORREF textColor = 0x000000;
  COLORREF backgroundColor = 0xFFFFFF;
};

struct KeyState {
  std::array<uint8_t, 256> async{};  // bit 7 down, bit 0 toggled
  std::array<uint8_t, 256> sync{};   // as of the last key message retrieved
  std::array<bool, 256> pressedSinceQuery{};
};

struct OpenKey {
  std::string path;  // "Key\\Path" under HKEY_LOCAL_MACHINE
};

struct DisplayMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bitsPerPixel = 0;
};

struct State {
  // windows
  std::map<std::string, WindowClass> classes;  // by lower-case name
  std::map<uintptr_t, std::unique_ptr<Window>> windows;  // by handle, in creation order
  HWND activeWindow = nullptr;
  HWND focusWindow = nullptr;
  bool applicationActive = false;
  bool userDeactivated = false;  // the user moved to another program
  // queue
  std::deque<MSG> queue;
  bool quitPosted = false;
  int quitCode = 0;
  LONG lastMessageTime = 0;
  // The last poll that found the queue empty, and the presentations seen then: a
  // loop pass that presents nothing is told to the backend as an idle pass.
  bool emptyPollSeen = false;
  uint32_t framesAtEmptyPoll = 0;
  // Calls into the program's code (messages sent into window procedures, timer
  // procedures): a wait for messages also ends when the user's input arrived as
  // sent messages (activation, sizing), which queue nothing.
  uint64_t messagesSent = 0;
  std::vector<Timer> timers;
  UINT_PTR nextThreadTimerId = 1;
  // menus, accelerators, GDI
  std::map<uintptr_t, Menu> menus;
  std::map<uintptr_t, std::vector<ACCEL>> accelerators;
  std::map<uintptr_t, GdiObject> gdiObjects;
  std::map<uintptr_t, DeviceContext> deviceContexts;
  std::map<uintptr_t, OpenKey> registryKeys;
  // input
  KeyState keys;
  POINT cursorPos{0, 0};
  int cursorCount = 0;
  HCURSOR cursor = nullptr;
  bool cursorClipped = false;
  RECT cursorClip{};
  // desktop
  desktop::ScreenMemory screen;
  DisplayMode desktopMode;  // the desktop's own mode
  HWND exclusiveWindow = nullptr;
  uint32_t framesPresented = 0;
  uint32_t modeChanges = 0;
  bool screenDirty = false;
  std::function<void()> pendingPixels;  // waits for a presentation's pixels (see presentLater)
  bool heldByOtherProgram = false;
  // message boxes and logs
  std::deque<int> scriptedAnswers;
  std::vector<testing::MessageBoxRecord> messageBoxes;
  std::vector<std::string> debugOutput;
  bool debugEcho = true;
  std::vector<UINT> beeps;
  DWORD lastError = 0;
  std::unique_ptr<Backend> backend;
  std::thread::id backendThread;  // the program's one thread, the only one that may use the backend
};

State& state();
Backend& backend();
InputSink& inputSink();

// Puts the window manager back to `machine` with `newBackend`: everything is
// forgotten without sending a message.
void resetState(std::unique_ptr<Backend> newBackend);

// ---- handles ----
uintptr_t newHandleValue();
template <class H>
H toHandle(uintptr_t value) {
  return reinterpret_cast<H>(value);
}
template <class H>
uintptr_t handleValue(H handle) {
  return reinterpret_cast<uintptr_t>(handle);
}

// ---- windows (windows.cpp, placement.cpp) ----
// Calls into the program's code so far (window procedures, timer procedures): any
// of them may destroy any window.
uint64_t programCallsSoFar();

// A window as findWindow found it. It is good until the program's code next runs
// (a sent message, a timer procedure): after that the window may be gone, and it
// must be found again by its handle. With contract checks on, using a WindowRef
// across such a call stops the run at the use.
class WindowRef {
 public:
  WindowRef() = default;
  explicit WindowRef(Window* window) : window_(window) {
#if VANTREL_CHECKS_ACTIVE
    foundAt_ = programCallsSoFar();
#endif
  }
  explicit operator bool() const { return window_ != nullptr; }
  Window* operator->() const { return checked(); }
  Window& operator*() const { return *checked(); }
  bool operator==(const WindowRef& other) const { return window_ == other.window_; }

 private:
  Window* checked() const {
    VANTREL_CHECK(foundAt_ == programCallsSoFar(), "no window pointer is held across a call into the program");
    return window_;
  }
  Window* window_ = nullptr;
  uint64_t foundAt_ = 0;  // set with checks on only
};

WindowRef findWindow(HWND window);
WindowClass* findClass(const std::string& name);
bool isTopLevel(const Window& w);
RECT clientRectOnScreen(const Window& w);
// What the host shows of a window: its menu bar (barHeight rows) and client area.
RECT hostRectOf(const Window& w, int* barHeight);
// Non-client thickness for a style, with or without a menu bar.
RECT nonClientInsets(DWORD style, DWORD exStyle, bool menuBar);
// Moves, sizes, shows or hides a window the way SetWindowPos does, sending
// WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED (whose default processing sends
// WM_MOVE and WM_SIZE).
BOOL placeWindow(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
void activateWindow(HWND window);
void deactivateApplication();
void notifyBackend(HWND window);
// Recomputes the non-client layout from the current style and menu.
void relayoutWindow(HWND window);
HWND mainWindow();
void invalidateWindow(HWND window, const RECT* rect, bool erase);
void destroyWindowMenu(HWND window);

// ---- messages (messages.cpp) ----
LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool atFront = false);
void dropMessagesFor(HWND window);
// Dispatches due timers and pending paints only: what a modal loop does while a
// box is up.
void runModalPass();

// ---- menus (menus.cpp) ----
Menu* findMenu(HMENU menu);
// The item with this command number in the menu or its submenus (depth first).
MenuItem* findMenuCommand(HMENU menu, UINT command);
void destroyMenuTree(HMENU menu);

// ---- the menu bar in use (menu_bar.cpp) ----
// Any menu's items or state changed: the bar and open popups are read again.
void menusChanged();
void menuWindowChanged(HWND window);
void menuWindowDestroyed(HWND window);
bool menusActive();
// Closes the menus without a command (focus lost, a message box, full screen).
void cancelMenus();
void resetMenuBar();
// A key from the user: to the menus while they are open (or opened by it), else
// posted. Returns whether the program was told.
bool userKey(UINT vk, bool down, bool repeat);
// The mouse at a screen point: true when the menus took it.
bool menuMouseMove(POINT screen);
bool menuMouseButton(POINT screen, bool down);
bool onMenuBar(POINT screen);
// The user walks the menus to the item and picks it (false: absent or greyed).
bool pickMenuItem(HWND window, UINT command);
// The bar and popups over the screen memory; done before every presentation.
bool menuLayerChanged();
void paintMenuLayer();

// ---- input (input.cpp) ----
void postKey(UINT vk, bool down);
void noteKeyMessageRetrieved(const MSG& msg);
bool keyDown(int vk);  // from the synchronous key state

// ---- cursor (cursor.cpp) ----
// Tells the backend whether the pointer shows and where it is confined.
void updateCursor();
// ---- icons (bitmaps.cpp) ----
// The resource number of a program icon from LoadIconA, 0 for any other.
int iconResourceOf(HICON icon);

// ---- GDI (gdi.cpp) ----
GdiObject* findGdiObject(HGDIOBJ object);
HGDIOBJ addGdiObject(GdiObject object);
void forgetDeviceContextsOf(HWND window);
void writePixel(int x, int y, COLORREF color);
uint32_t readPixel(int x, int y);

// ---- desktop (desktop.cpp) ----
void resizeScreen(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
void changeDesktopMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
void presentIfDirty();

}  // namespace platform::win32
