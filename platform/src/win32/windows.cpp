// Window classes, window creation and destruction, window data and geometry queries.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "win32/wm.h"

namespace platform::win32 {
namespace {

// Our own non-client metrics. They only need to agree between AdjustWindowRect and
// the windows themselves, and look plausible.
constexpr LONG kBorder = 1;
// A window gets one of the three frame widths, not their sum; nonClientInsets picks the widest
// that its style asks for.
constexpr LONG kDialogFrame = 3;
constexpr LONG kSizingFrame = 4;
// Added on top of the chosen frame width, on all four sides.
constexpr LONG kClientEdge = 2;
constexpr LONG kCaption = 19;
constexpr LONG kToolCaption = 15;
// Used both for the insets and for hostRectOf, which must agree for the host area to begin exactly
// at the menu bar.
constexpr LONG kMenuBar = 19;
// Upper limit for cbWndExtra; registerClass refuses more.
constexpr int kMaxWindowExtra = 1024;

// Class names ignore case because registration and lookup both fold their keys through this
// function.
std::string lowerCase(const char* text) {
  std::string out = text ? text : "";
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared. A plain test
// for non-zero would take a bare border for a caption.
bool hasCaption(DWORD style) {
  // Overlapped windows (neither popup nor child) always get a caption.
  return (style & WS_CAPTION) == WS_CAPTION || (style & (WS_POPUP | WS_CHILD)) == 0;
}

// The pointer leads into the class table and is invalid once the class is unregistered.
WindowClass* classByAtom(ATOM atom) {
  for (auto& [name, cls] : state().classes)
    if (cls.atom == atom) return &cls;
  return nullptr;
}

WindowClass* classFor(LPCSTR name) {
  if (!name) return nullptr;
  // An atom travels in the low word of the name pointer and is no address, so this test must come
  // before the name is read as text.
  if (IS_INTRESOURCE(name)) return classByAtom(static_cast<ATOM>(reinterpret_cast<uintptr_t>(name)));
  return findClass(name);
}

// Shared by both register calls. Checks everything before touching the table, so a refused class
// leaves no trace and uses up no atom.
ATOM registerClass(const WNDCLASSEXA& wc) {
  if (!wc.lpszClassName || !wc.lpfnWndProc || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 ||
      wc.cbWndExtra > kMaxWindowExtra) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (IS_INTRESOURCE(wc.lpszClassName) || wc.lpszClassName[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string key = lowerCase(wc.lpszClassName);
  State& s = state();
  // The key is lower case, so "Main" and "MAIN" clash; the class already there stays as it is.
  if (s.classes.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  // Windows keeps 0xC000 to 0xFFFF for atoms made from strings. The counter is static and goes on
  // across resets.
  static ATOM nextAtom = 0xC000;
  WindowClass cls;
  cls.name = wc.lpszClassName;
  cls.atom = nextAtom++;
  // The 16-bit counter wraps from 0xFFFF to 0, which would read as a failed registration, so it
  // starts over.
  if (nextAtom == 0) nextAtom = 0xC000;
  cls.style = wc.style;
  cls.proc = wc.lpfnWndProc;
  cls.classExtra = wc.cbClsExtra;
  cls.windowExtra = wc.cbWndExtra;
  cls.instance = wc.hInstance;
  cls.icon = wc.hIcon;
  cls.smallIcon = wc.hIconSm;
  cls.cursor = wc.hCursor;
  cls.background = wc.hbrBackground;
  ATOM atom = cls.atom;
  s.classes.emplace(key, std::move(cls));
  return atom;
}

// Turns creation arguments into a rectangle, still relative to the parent for a child window.
RECT defaultPlacement(int x, int y, int width, int height) {
  const desktop::ScreenMemory& screen = state().screen;
  // The default in x decides for both coordinates, and y is then ignored. Width and height below
  // follow the same rule.
  if (x == CW_USEDEFAULT) {
    x = 32;
    y = 32;
  }
  if (width == CW_USEDEFAULT) {
    // Three quarters of the screen: 1024x768 gives a window of 768x576.
    width = static_cast<int>(screen.width * 3 / 4);
    height = static_cast<int>(screen.height * 3 / 4);
  }
  // Negative sizes become 0, so right and bottom never lie before left and top.
  return RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
}

// Refreshes the stored insets. menuBarShown is worked out first because the insets depend on it,
// and a menu handle that no longer names a menu shows no bar.
void layoutWindow(Window& w) {
  w.menuBarShown = isTopLevel(w) && w.menu && findMenu(w.menu);
  w.clientInsets = nonClientInsets(w.style, w.exStyle, w.menuBarShown);
}

void sendCreationSizes(HWND handle) {
  WindowRef w = findWindow(handle);
  if (!w) return;
  RECT client = clientRectOnScreen(*w);
  sendMessage(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right - client.left, client.bottom - client.top));
  // The WM_SIZE handler may have destroyed, moved or resized the window, so both the window and
  // its rectangle are fetched again for WM_MOVE.
  w = findWindow(handle);
  if (!w) return;
  client = clientRectOnScreen(*w);
  sendMessage(handle, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
}

// The proper end of a window, children first; no messages to a window already gone.
void finishDestruction(HWND handle) {
  State& s = state();
  // Handles are collected first because DestroyWindow erases entries from s.windows, which would
  // upset a loop over it. The parent field also names owners, so owned popups go along with real
  // children.
  std::vector<HWND> children;
  for (auto& [value, w] : s.windows)
    if (w->parent == handle && !w->destroying) children.push_back(w->handle);
  for (HWND child : children) DestroyWindow(child);
  // Comes after the children are gone.
  if (findWindow(handle)) sendMessage(handle, WM_NCDESTROY, 0, 0);
  WindowRef w = findWindow(handle);
  if (!w) return;
  // Only a top-level window owns its menu; a child has an id in its place.
  if (isTopLevel(*w) && w->menu) destroyMenuTree(w->menu);
  // Timers, queued messages and device contexts go before the window does, so that none is left
  // naming a handle that no longer exists.
  s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.window == handle; }),
                 s.timers.end());
  dropMessagesFor(handle);
  forgetDeviceContextsOf(handle);
  // The State's own references are cleared too, otherwise exclusive mode, focus or activation
  // would stay with a dead handle.
  if (s.exclusiveWindow == handle) desktop::setExclusiveWindow(nullptr);
  if (s.focusWindow == handle) s.focusWindow = nullptr;
  if (s.activeWindow == handle) s.activeWindow = nullptr;
  // From here on findWindow fails for this handle, so the menu and backend calls below get just
  // its value.
  s.windows.erase(handleValue(handle));
  menuWindowDestroyed(handle);
  backend().windowDestroyed(handle);
}

// Negative indexes name fixed fields; the others are byte offsets into the extra bytes. size is
// the width of the caller's value, which separates the Long calls from the LongPtr ones.
LONG_PTR getWindowLong(HWND handle, int index, size_t size) {
  WindowRef w = findWindow(handle);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    // The cast keeps the sign as Windows does: a style with WS_POPUP, the top bit, comes back
    // negative.
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent);
    case GWLP_ID: return w->id;
    case GWLP_USERDATA: return w->userData;
    default: break;
  }
  // The whole value must fit: with 8 extra bytes and a size of 4, index 4 works and 5 fails.
  // Negative indexes are caught first because the cast would turn them into huge numbers.
  if (index < 0 || static_cast<size_t>(index) + size > w->extraBytes.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  LONG_PTR value = 0;
  std::memcpy(&value, w->extraBytes.data() + index, size);
  // Extends the sign of a 32-bit value, so a stored -1 reads as -1 and not as 4294967295.
  return size == sizeof(LONG) ? static_cast<LONG>(value) : value;
}

// Expects a live window; setWindowLong has checked that.
void setStyle(HWND handle, int index, DWORD newStyle) {
  WindowRef w = findWindow(handle);
  STYLESTRUCT change{index == GWL_STYLE ? w->style : w->exStyle, newStyle};
  // The handler may edit change.styleNew, and the edited value is what gets stored.
  sendMessage(handle, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
  // Looked up again because the handler may have destroyed the window.
  w = findWindow(handle);
  if (!w) return;
  // The visible state is owned by ShowWindow, not by the style bits.
  if (index == GWL_STYLE)
    w->style = (change.styleNew & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE)) |
               (w->style & (WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE));
  else
    w->exStyle = change.styleNew;
  sendMessage(handle, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
}

LONG_PTR setWindowLong(HWND handle, int index, LONG_PTR value, size_t size) {
  WindowRef w = findWindow(handle);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Read before the switch, since each setter returns the value it replaces.
  LONG_PTR previous = getWindowLong(handle, index, size);
  switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE:
      // The frame keeps its old metrics until the window is sized or told
      // SWP_FRAMECHANGED, as on Windows.
      setStyle(handle, index, static_cast<DWORD>(value));
      return previous;
    case GWLP_WNDPROC:
      // A null procedure is ignored, so the window keeps one that can be called.
      if (value) w->proc = reinterpret_cast<WNDPROC>(value);
      return previous;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); return previous;
    case GWLP_ID: w->id = value; return previous;
    case GWLP_USERDATA: w->userData = value; return previous;
    default: break;
  }
  if (index < 0 || static_cast<size_t>(index) + size > w->extraBytes.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::memcpy(w->extraBytes.data() + index, &value, size);
  return previous;
}

}  // namespace

// The one way from a handle to a window; null and unknown handles give an empty reference. Repeat
// the lookup after every sent message, because a handler may destroy the window.
WindowRef findWindow(HWND window) {
  if (!window) return WindowRef{};
  auto& windows = state().windows;
  auto it = windows.find(handleValue(window));
  return WindowRef{it == windows.end() ? nullptr : it->second.get()};
}

// The pointer leads into the class table, so do not keep it past an UnregisterClassA.
WindowClass* findClass(const std::string& name) {
  auto& classes = state().classes;
  auto it = classes.find(lowerCase(name.c_str()));
  return it == classes.end() ? nullptr : &it->second;
}

// Only WS_CHILD counts: a popup with an owner is top-level too.
bool isTopLevel(const Window& w) { return (w.style & WS_CHILD) == 0; }

// Gives the space between the window's edges and its client area. An overlapped window with
// WS_THICKFRAME and a menu gets 4 + 19 + 19 = 42 at the top and 4 on the other sides.
RECT nonClientInsets(DWORD style, DWORD exStyle, bool menuBar) {
  LONG edge = 0;
  bool caption = hasCaption(style);
  // The order matters: a sizing frame wins over a dialog frame, and that over a thin border.
  if (style & WS_THICKFRAME)
    edge = kSizingFrame;
  else if (caption || (style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    edge = kDialogFrame;
  else if (style & WS_BORDER)
    edge = kBorder;
  if (exStyle & WS_EX_CLIENTEDGE) edge += kClientEdge;
  RECT insets{edge, edge, edge, edge};
  // Styles with WS_CHILD add neither caption nor menu height.
  if (caption && !(style & WS_CHILD)) insets.top += (exStyle & WS_EX_TOOLWINDOW) ? kToolCaption : kCaption;
  if (menuBar && !(style & WS_CHILD)) insets.top += kMenuBar;
  return insets;
}

RECT clientRectOnScreen(const Window& w) {
  // A minimised window has an empty client area at its top left corner.
  if (w.minimized) return RECT{w.rect.left, w.rect.top, w.rect.left, w.rect.top};
  RECT client{w.rect.left + w.clientInsets.left, w.rect.top + w.clientInsets.top,
              w.rect.right - w.clientInsets.right, w.rect.bottom - w.clientInsets.bottom};
  // A window smaller than its own frame gets an empty client area, not one of negative size.
  client.right = std::max(client.right, client.left);
  client.bottom = std::max(client.bottom, client.top);
  return client;
}

// The client area plus the menu bar above it: with a client top of 42 and a bar of 19, the result
// starts at 23. barHeight must not be null.
RECT hostRectOf(const Window& w, int* barHeight) {
  RECT rect = clientRectOnScreen(w);
  *barHeight = w.menuBarShown && !w.minimized ? kMenuBar : 0;
  rect.top -= *barHeight;
  return rect;
}

// Falls back in steps: focus, then active window, then a visible top-level window, then a hidden
// one. The focus may be a child window, and the last two steps skip windows being destroyed.
HWND mainWindow() {
  State& s = state();
  if (findWindow(s.focusWindow)) return s.focusWindow;
  if (findWindow(s.activeWindow)) return s.activeWindow;
  for (auto& [value, w] : s.windows)
    if (isTopLevel(*w) && w->visible && !w->destroying) return w->handle;
  for (auto& [value, w] : s.windows)
    if (isTopLevel(*w) && !w->destroying) return w->handle;
  return nullptr;
}

// Sends the backend a full snapshot, not a change, so calling it again is harmless to the view's
// contents. Child windows are left out.
void notifyBackend(HWND window) {
  WindowRef w = findWindow(window);
  if (!w || !isTopLevel(*w)) return;
  WindowView view;
  view.window = window;
  view.visible = w->visible;
  view.minimized = w->minimized;
  view.resizable = (w->style & WS_THICKFRAME) != 0;
  view.windowRect = w->rect;
  view.clientRect = clientRectOnScreen(*w);
  // Also fills view.menuBarHeight, through the second argument.
  view.hostRect = hostRectOf(*w, &view.menuBarHeight);
  WindowClass* cls = findClass(w->className);
  // A class without an icon resource leaves view.icon as constructed.
  if (int icon = cls ? iconResourceOf(cls->icon) : 0) resources::iconImage(icon, &view.icon);
  view.title = w->title;
  menuWindowChanged(window);
  backend().windowChanged(view);
}

// Call this when the style or menu has changed, because the insets are stored and do not follow by
// themselves.
void relayoutWindow(HWND window) {
  if (WindowRef w = findWindow(window)) layoutWindow(*w);
}

}  // namespace platform::win32

using namespace platform::win32;

// Copies the fields into the extended form so that both calls share the checks in registerClass.
// hIconSm stays null from the zeroed structure.
ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) return 0;
  WNDCLASSEXA ex{};
  ex.cbSize = sizeof(ex);
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return registerClass(ex);
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
  // cbSize proves that the caller filled in this structure, so a wrong value is refused before
  // other fields are read.
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return registerClass(*wc);
}

BOOL WINAPI UnregisterClassA(LPCSTR name, HINSTANCE) {
  WindowClass* cls = classFor(name);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  // Windows keep the class name and not a pointer, so use is found by comparing names.
  for (auto& [value, w] : state().windows)
    if (lowerCase(w->className.c_str()) == lowerCase(cls->name.c_str())) return FALSE;  // still in use
  // The key is worked out before the erase, which destroys the class cls points to.
  state().classes.erase(lowerCase(cls->name.c_str()));
  return TRUE;
}

// Builds the window, enters it into the table, then sends WM_NCCREATE, WM_CREATE, WM_SIZE and
// WM_MOVE before showing it. The procedure may destroy the window during any of these, so the
// handle is checked again before the result is returned.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  WindowClass* cls = classFor(className);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  // A child must have a living parent; for other windows the parent is an optional owner, but a
  // given one must exist.
  if ((style & WS_CHILD) && !findWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (parent && !findWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto w = std::make_unique<Window>();
  HWND handle = toHandle<HWND>(newHandleValue());
  w->handle = handle;
  w->className = cls->name;
  // Copied, so a later change of the class procedure does not reach this window.
  w->proc = cls->proc;
  // The show bits are held back until creation has succeeded; ShowWindow then applies the
  // minimised or visible state.
  w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  // A style with neither WS_POPUP nor WS_CHILD is overlapped and gets its caption bits here, so
  // reading the style back shows them.
  if ((style & (WS_POPUP | WS_CHILD)) == 0) w->style |= WS_CAPTION | WS_CLIPSIBLINGS;
  w->exStyle = exStyle;
  w->parent = parent;
  w->instance = instance;
  // The menu argument has two meanings: for a child it is the control id.
  if (style & WS_CHILD)
    w->id = reinterpret_cast<LONG_PTR>(menu);
  else
    w->menu = menu;
  w->extraBytes.assign(static_cast<size_t>(cls->windowExtra), 0);
  w->rect = defaultPlacement(x, y, width, height);
  // Child positions are given relative to the parent's client area but stored in screen
  // coordinates: x = 10 in a parent whose client starts at 100 becomes 110.
  if (WindowRef p = (style & WS_CHILD) ? findWindow(parent) : WindowRef{}) {
    RECT origin = clientRectOnScreen(*p);
    w->rect.left += origin.left;
    w->rect.right += origin.left;
    w->rect.top += origin.top;
    w->rect.bottom += origin.top;
  }
  w->normalRect = w->rect;
  // Must precede the first message, because a handler may ask for the client rectangle, which uses
  // the insets.
  layoutWindow(*w);
  // The table owns the window from here and w is empty, so the code below goes by handle. Being in
  // the table also lets the first messages find the window.
  state().windows.emplace(handleValue(handle), std::move(w));

  // Passes on the caller's arguments as given; the structure wants height before width and y
  // before x.
  CREATESTRUCTA cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                   className, exStyle};
  // A refusal at this stage skips WM_DESTROY and goes straight to the final clean-up.
  if (!sendMessage(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (findWindow(handle)) finishDestruction(handle);
    return nullptr;
  }
  // A refusal here comes after WM_NCCREATE succeeded, so the window takes the full way out, with
  // WM_DESTROY.
  if (findWindow(handle) && sendMessage(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  if (!findWindow(handle)) return nullptr;
  sendCreationSizes(handle);
  // WS_MINIMIZE is tested first and wins when both bits are set.
  if (style & WS_MINIMIZE)
    ShowWindow(handle, SW_SHOWMINNOACTIVE);
  else if (style & WS_VISIBLE)
    ShowWindow(handle, SW_SHOW);
  notifyBackend(handle);
  return findWindow(handle) ? handle : nullptr;
}

// Hides the window, sends it WM_DESTROY, then leaves the children and the clean-up to
// finishDestruction. A parent therefore gets WM_DESTROY while its children still exist.
BOOL WINAPI DestroyWindow(HWND handle) {
  WindowRef w = findWindow(handle);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A handler may call DestroyWindow again for the same window; the flag ends that call at once
  // instead of repeating the messages.
  if (w->destroying) return TRUE;
  w->destroying = true;
  if (w->visible)
    placeWindow(handle, nullptr, 0, 0, 0, 0,
                SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (findWindow(handle)) sendMessage(handle, WM_DESTROY, 0, 0);
  if (findWindow(handle)) finishDestruction(handle);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND handle) { return findWindow(handle) ? TRUE : FALSE; }

BOOL WINAPI IsWindowVisible(HWND handle) {
  WindowRef w = findWindow(handle);
  return w && w->visible;
}

BOOL WINAPI IsIconic(HWND handle) {
  WindowRef w = findWindow(handle);
  return w && w->minimized;
}

BOOL WINAPI IsZoomed(HWND handle) {
  WindowRef w = findWindow(handle);
  return w && w->maximized;
}

BOOL WINAPI IsWindowEnabled(HWND handle) {
  WindowRef w = findWindow(handle);
  return w && w->enabled;
}

// Returns whether the window was disabled before the call, not whether the call worked. WM_ENABLE
// is sent only on a real change.
BOOL WINAPI EnableWindow(HWND handle, BOOL enable) {
  WindowRef w = findWindow(handle);
  if (!w) return FALSE;
  bool wasDisabled = !w->enabled;
  if (w->enabled != (enable != 0)) {
    w->enabled = enable != 0;
    // The style bit follows the flag, so GetWindowLongA reports the same state.
    if (enable)
      w->style &= ~WS_DISABLED;
    else
      w->style |= WS_DISABLED;
    sendMessage(handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
  }
  return wasDisabled;
}

BOOL WINAPI SetWindowTextA(HWND handle, LPCSTR text) {
  if (!findWindow(handle)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Goes through the window procedure, which can see or replace the text; its answer decides the
  // result.
  return sendMessage(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

// maxCount includes the terminator. The text comes from the procedure's answer to WM_GETTEXT.
int WINAPI GetWindowTextA(HWND handle, LPSTR buffer, int maxCount) {
  if (!findWindow(handle) || !buffer || maxCount <= 0) return 0;
  return static_cast<int>(sendMessage(handle, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                      reinterpret_cast<LPARAM>(buffer)));
}

// Reads 4 bytes of the extra data; the LongPtr form reads 8 in a 64-bit program, so offsets must
// be laid out for the form in use.
LONG WINAPI GetWindowLongA(HWND handle, int index) {
  return static_cast<LONG>(getWindowLong(handle, index, sizeof(LONG)));
}
LONG WINAPI SetWindowLongA(HWND handle, int index, LONG value) {
  return static_cast<LONG>(setWindowLong(handle, index, value, sizeof(LONG)));
}
LONG_PTR WINAPI GetWindowLongPtrA(HWND handle, int index) { return getWindowLong(handle, index, sizeof(LONG_PTR)); }
LONG_PTR WINAPI SetWindowLongPtrA(HWND handle, int index, LONG_PTR value) {
  return setWindowLong(handle, index, value, sizeof(LONG_PTR));
}

// Finds the class by the window's stored class name, so it reports the class as it is now,
// including changes by SetClassLongPtrA.
ULONG_PTR WINAPI GetClassLongPtrA(HWND handle, int index) {
  WindowRef w = findWindow(handle);
  WindowClass* cls = w ? findClass(w->className) : nullptr;
  if (!cls) return 0;
  switch (index) {
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(cls->icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(cls->smallIcon);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(cls->cursor);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(cls->background);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(cls->proc);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(cls->instance);
    case GCL_STYLE: return cls->style;
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(cls->windowExtra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(cls->classExtra);
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
}

// Changes the class for all its windows through any one of them. A new procedure reaches only
// windows created later, since each window has its own copy.
ULONG_PTR WINAPI SetClassLongPtrA(HWND handle, int index, LONG_PTR value) {
  WindowRef w = findWindow(handle);
  WindowClass* cls = w ? findClass(w->className) : nullptr;
  if (!cls) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  ULONG_PTR previous = GetClassLongPtrA(handle, index);
  switch (index) {
    case GCLP_HICON: cls->icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HICONSM: cls->smallIcon = reinterpret_cast<HICON>(value); break;
    case GCLP_HCURSOR: cls->cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HBRBACKGROUND: cls->background = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_WNDPROC: if (value) cls->proc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: cls->style = static_cast<UINT>(value); break;
    // An index without a case returns here, before any window is reported to the backend.
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
  // Icons are read from the class when a view is built, so each window of the class is reported
  // again.
  for (auto& [v, win] : state().windows)
    if (win->className == cls->name) notifyBackend(win->handle);
  return previous;
}

// The result starts at 0, 0, so right and bottom are the client width and height; both are 0 for a
// minimised window.
BOOL WINAPI GetClientRect(HWND handle, LPRECT rect) {
  WindowRef w = findWindow(handle);
  if (!w || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  RECT client = clientRectOnScreen(*w);
  *rect = RECT{0, 0, client.right - client.left, client.bottom - client.top};
  return TRUE;
}

// Screen coordinates, for child windows as well.
BOOL WINAPI GetWindowRect(HWND handle, LPRECT rect) {
  WindowRef w = findWindow(handle);
  if (!w || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = w->rect;
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND handle, LPPOINT point) {
  WindowRef w = findWindow(handle);
  if (!w || !point) return FALSE;
  RECT client = clientRectOnScreen(*w);
  point->x += client.left;
  point->y += client.top;
  return TRUE;
}

// The inverse of ClientToScreen: both use the same client origin, so a round trip gives back the
// point.
BOOL WINAPI ScreenToClient(HWND handle, LPPOINT point) {
  WindowRef w = findWindow(handle);
  if (!w || !point) return FALSE;
  RECT client = clientRectOnScreen(*w);
  point->x -= client.left;
  point->y -= client.top;
  return TRUE;
}

// Grows a client rectangle to the window that holds it. 0, 0, 640, 480 with an overlapped
// WS_THICKFRAME style and no menu becomes -4, -23, 644, 484.
BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  RECT insets = nonClientInsets(style, exStyle, menu != 0);
  rect->left -= insets.left;
  rect->top -= insets.top;
  rect->right += insets.right;
  rect->bottom += insets.bottom;
  return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// newHandleValue counts up from 0x10000, so it never gives out 0x10. The value is not in the
// window table, so IsWindow returns FALSE for it.
HWND WINAPI GetDesktopWindow(void) {
  // A handle no window ever has; enough for code that only passes it around.
  return toHandle<HWND>(0x10);
}
