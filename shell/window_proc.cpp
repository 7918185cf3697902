// The shell's window procedure. Every message goes to the application first; the
// shell then keeps its state in step with the window and carries out its commands.
// A command that changes the rendering selection runs the one reconfiguration
// sequence: check, release everything, set everything up again, quit on failure.
// The procedure is re-entered from inside its own reconfigurations; the flags
// ignoreSizeMessages, suspended and ready keep those re-entries harmless.
#include <string.h>

#include "menus.h"
#include "shell_state.h"
#include "window_proc.h"

#define D3DFE_COOPERATIVE_LEVEL_WAIT 2000

static int D3DFEFlag(DWORD bit) { return (shell.programFlags & bit) != 0; }

// ---------------------------------------------------------------------------
// Reconfiguration
// ---------------------------------------------------------------------------

// A requested rendering selection; starts as the current one.
struct D3DFESelection {
  int driver;
  BOOL fullScreen;
  int mode;
  BOOL zBufferOn;
  int zBufferFormat;
  DWORD buffering;
  int device;
};

static D3DFESelection D3DFECurrentSelection() {
  D3DFESelection s;
  s.driver = shell.driverIndex;
  s.fullScreen = shell.fullScreen;
  s.mode = shell.modeIndex;
  s.zBufferOn = shell.zBufferOn;
  s.zBufferFormat = shell.zBufferFormatIndex;
  s.buffering = shell.buffering;
  s.device = shell.deviceIndex;
  return s;
}

#define D3DFE_RECONFIGURED 1
#define D3DFE_REFUSED 0
#define D3DFE_SETUP_FAILED -1

// Check, release, initialise. `setUpZFormat` other than -1 replaces the Z-buffer
// format that the check saw. A refusal leaves the current configuration running.
static int D3DFEReconfigure(D3DFESelection request, int sizeFromMode, int setUpZFormat) {
  if (!D3DFECheckRenderingVariables(&request.driver, &request.fullScreen, &request.mode, &request.zBufferOn,
                                    &request.zBufferFormat, &request.buffering, &request.device, sizeFromMode))
    return D3DFE_REFUSED;
  if (setUpZFormat != -1) request.zBufferFormat = setUpZFormat;
  D3DFEReleaseAll();
  if (!D3DFEInitialiseDirect3D(request.driver, request.fullScreen, request.mode, request.zBufferOn,
                               request.buffering, request.device, request.zBufferFormat))
    return D3DFE_SETUP_FAILED;
  return D3DFE_RECONFIGURED;
}

// The form the commands and desktop changes use: a failed set-up ends the program.
static void D3DFEReconfigureOrQuit(D3DFESelection request, int sizeFromMode, int setUpZFormat) {
  if (D3DFEReconfigure(request, sizeFromMode, setUpZFormat) == D3DFE_SETUP_FAILED) D3DFEQuit();
}

// After a resize or a restore the user is told before the program ends.
static void D3DFERecreateFailed() {
  OutputDebugStringA("Tarvex *ERROR* : D3DFEInitialiseDirect3D() failed in D3DFEHandleWM_SIZE().\n");
  D3DFEMessageBox("Failed to recreate Direct3D variables\n", MB_ICONERROR);
  D3DFEQuit();
}

// ---------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------

static void D3DFEInformationLine() {
  DWORD width = shell.windowWidth, height = shell.windowHeight, depth = shell.desktopDepth;
  const char* bufferingText = "";
  if (shell.fullScreen && shell.modeIndex >= 0 && shell.modeIndex < D3DFE_MAX_MODES && shell.driverIndex >= 0 &&
      shell.driverIndex < D3DFE_MAX_DRIVERS) {
    const DisplayModeRecord* mode = &modes[shell.modeIndex][shell.driverIndex];
    width = mode->width;
    height = mode->height;
    depth = mode->depth;
  }
  if (shell.fullScreen) bufferingText = shell.buffering == 1 ? "SB" : shell.buffering == 2 ? "DB" : "TB";
  D3DFEDebugPrint("%ux%ux%u  %s  %s   %d fps\n", (unsigned)width, (unsigned)height, (unsigned)depth,
                  shell.zBufferOn == 1 ? "Z" : " ", bufferingText, (int)shell.framesPerSecond);
}

static int D3DFEValidDriver(int n) { return n >= 0 && (DWORD)n < shell.driverCount && n < D3DFE_MAX_DRIVERS; }

static int D3DFEValidDevice(int n) {
  return shell.driverIndex >= 0 && shell.driverIndex < D3DFE_MAX_DRIVERS && n >= 0 &&
         (DWORD)n < deviceCount[shell.driverIndex];
}

static int D3DFEValidMode(int n) {
  return shell.driverIndex >= 0 && shell.driverIndex < D3DFE_MAX_DRIVERS && n >= 0 &&
         (DWORD)n < modeCount[shell.driverIndex];
}

static int D3DFEValidZFormat(int n) {
  return D3DFEValidDevice(shell.deviceIndex) && n >= 0 &&
         (DWORD)n < devices[shell.deviceIndex][shell.driverIndex].zBufferFormatCount;
}

static int D3DFEWantStencil() { return D3DFEFlag(D3DFE_PF_STENCIL) ? 1 : 0; }

// The Z-buffer format a new driver or device starts with goes through the check
// and is kept only when the check accepts: a refusal keeps the running set-up and
// the format that goes with it.
static void D3DFEChooseDriver(int n) {
  if (n == shell.driverIndex || !D3DFEValidDriver(n)) return;
  D3DFESelection request = D3DFECurrentSelection();
  request.driver = n;
  request.zBufferFormat = D3DFEDefaultZBufferFormat(n, shell.deviceIndex, D3DFEWantStencil());
  D3DFEReconfigureOrQuit(request, 0, -1);
}

static void D3DFEChooseDevice(int n) {
  if (n == shell.deviceIndex || !D3DFEValidDevice(n)) return;
  D3DFESelection request = D3DFECurrentSelection();
  request.device = n;
  request.zBufferFormat = D3DFEDefaultZBufferFormat(shell.driverIndex, n, D3DFEWantStencil());
  D3DFEReconfigureOrQuit(request, 0, -1);
}

static void D3DFEToggleVSync() {
  if (shell.driverIndex < 0 || shell.driverIndex >= D3DFE_MAX_DRIVERS) return;
  if (!(drivers[shell.driverIndex].halCaps.dwCaps2 & DDCAPS2_FLIPNOVSYNC)) return;
  shell.vsync = 1 - shell.vsync;
  D3DFEUpdateMenus();
}

static void D3DFEToggleZBuffer() {
  if (D3DFEFlag(D3DFE_PF_FORCE_ZBUFFER_ON | D3DFE_PF_FORCE_ZBUFFER | D3DFE_PF_NO_MENU)) return;
  D3DFESelection request = D3DFECurrentSelection();
  request.zBufferOn = 1 - shell.zBufferOn;
  request.zBufferFormat = D3DFEDefaultZBufferFormat(shell.driverIndex, shell.deviceIndex, D3DFEWantStencil());
  D3DFEReconfigureOrQuit(request, 0, -1);
}

// The check sees the running format; the set-up receives the chosen one.
static void D3DFEChooseZFormat(int n) {
  if (n == shell.zBufferFormatIndex || !D3DFEValidZFormat(n)) return;
  D3DFEReconfigureOrQuit(D3DFECurrentSelection(), 0, n);
}

static void D3DFEChooseBuffering(DWORD n) {
  if (n == shell.buffering) return;
  D3DFESelection request = D3DFECurrentSelection();
  request.buffering = n;
  D3DFEReconfigureOrQuit(request, 0, -1);
}

static void D3DFEToggleClear() {
  if (D3DFEFlag(D3DFE_PF_FORCE_CLEAR_ON | D3DFE_PF_FORCE_CLEAR_OFF | D3DFE_PF_NO_MENU)) return;
  shell.clearFrame = 1 - shell.clearFrame;
  D3DFEUpdateMenus();
}

static void D3DFEToggleFullScreen() {
  if (D3DFEFlag(D3DFE_PF_NO_MENU)) return;
  D3DFESelection request = D3DFECurrentSelection();
  request.fullScreen = shell.fullScreen == 1 ? 0 : 1;
  D3DFEReconfigureOrQuit(request, 0, -1);
}

// Also when n is the current mode: in a window it asks for a window of its size.
static void D3DFEChooseMode(int n) {
  if (!D3DFEValidMode(n)) return;
  D3DFESelection request = D3DFECurrentSelection();
  request.mode = n;
  D3DFEReconfigureOrQuit(request, 1, -1);
}

static void D3DFEScreenCaptureCommand() {
  OutputDebugStringA("Tarvex : Screen capture occuring\n");
  D3DFEScreenCapture(shell.captureDirectory);
}

static int D3DFEInRange(UINT command, UINT first, UINT count) { return command >= first && command < first + count; }

// 1 when the number is one of the shell's commands (carried out or ignored).
static int D3DFECarryOutCommand(UINT command) {
  if (command == D3DFECMD_EXIT) {
    shell.suspended = 1;
    D3DFEQuit();
  } else if (command == D3DFECMD_SCREEN_CAPTURE) {
    D3DFEScreenCaptureCommand();
  } else if (command == D3DFECMD_INFORMATION) {
    D3DFEInformationLine();
  } else if (D3DFEInRange(command, D3DFECMD_DRIVER_FIRST, D3DFE_MAX_DRIVERS)) {
    D3DFEChooseDriver((int)(command - D3DFECMD_DRIVER_FIRST));
  } else if (D3DFEInRange(command, D3DFECMD_DEVICE_FIRST, D3DFE_MAX_DEVICES)) {
    D3DFEChooseDevice((int)(command - D3DFECMD_DEVICE_FIRST));
  } else if (command == D3DFECMD_VSYNC) {
    D3DFEToggleVSync();
  } else if (command == D3DFECMD_ZBUFFER) {
    D3DFEToggleZBuffer();
  } else if (D3DFEInRange(command, D3DFECMD_ZFORMAT_FIRST, D3DFE_MAX_ZBUFFER_FORMATS)) {
    D3DFEChooseZFormat((int)(command - D3DFECMD_ZFORMAT_FIRST));
  } else if (D3DFEInRange(command, D3DFECMD_SINGLE_BUFFER, 3)) {
    D3DFEChooseBuffering(command - D3DFECMD_SINGLE_BUFFER + 1);
  } else if (command == D3DFECMD_CLEAR) {
    D3DFEToggleClear();
  } else if (command == D3DFECMD_FULL_SCREEN) {
    D3DFEToggleFullScreen();
  } else if (D3DFEInRange(command, D3DFECMD_MODE_FIRST, D3DFE_MAX_MODES)) {
    D3DFEChooseMode((int)(command - D3DFECMD_MODE_FIRST));
  } else {
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Desktop changes
// ---------------------------------------------------------------------------

// While another program holds the display, the desktop cannot be used yet.
static void D3DFEWaitForCooperativeLevel() {
  if (!shell.directDraw) return;
  for (;;) {
    HRESULT answer = shell.directDraw->TestCooperativeLevel();
    if (answer == DD_OK || answer == DDERR_WRONGMODE) return;
    OutputDebugStringA("Tarvex : Waiting for cooperative level\n");
    Sleep(D3DFE_COOPERATIVE_LEVEL_WAIT);
  }
}

// A window-mode desktop too shallow for any device: offer to end the program;
// declining leaves it suspended until a usable depth comes back.
static void D3DFEUnusableDesktopDepth(DWORD depth) {
  shell.suspended = 1;
  shell.ready = 0;
  D3DFEFormat("This color depth (%u bpp) is not supported by any 3D device. Exiting program.\n", (unsigned)depth);
  if (D3DFEMessageBox(messageText, MB_OKCANCEL | MB_ICONERROR) == IDOK) {
    D3DFEQuit();
    return;
  }
  // Declined: the window shows that the program waits (D3DFEPaintWindow).
  InvalidateRect(shell.window, NULL, FALSE);
}

static void D3DFEDisplayChange(WPARAM wParam, LPARAM lParam) {
  if (shell.fullScreen && !shell.minimized) return;
  shell.displayChanged = 1;
  shell.screenWidth = LOWORD(lParam);
  shell.screenHeight = HIWORD(lParam);
  shell.desktopDepth = (DWORD)wParam;
  if (!shell.fullScreen && shell.desktopDepth < 16) {
    D3DFEUnusableDesktopDepth(shell.desktopDepth);
    return;
  }
  if (shell.minimized) return;
  D3DFEWaitForCooperativeLevel();
  OutputDebugStringA("Tarvex : GDI Resolution has changed, recreating D3D\n");
  D3DFEReconfigureOrQuit(D3DFECurrentSelection(), 0, -1);
}

// ---------------------------------------------------------------------------
// Menus in full screen
// ---------------------------------------------------------------------------

// A driver that cannot render in a window would draw the menu on a display that
// is not shown: the desktop comes back while the menu is open.
static int D3DFEMenuNeedsDesktop() {
  if (shell.driverIndex < 0 || shell.driverIndex >= D3DFE_MAX_DRIVERS) return 0;
  return !drivers[shell.driverIndex].canRenderWindowed && shell.buffering == 1;
}

static void D3DFESetMenuCooperativeLevel(HWND window, DWORD flags) {
  if (!shell.directDraw) return;
  shell.ignoreSizeMessages = 1;
  HRESULT result = shell.directDraw->SetCooperativeLevel(window, flags);
  shell.ignoreSizeMessages = 0;
  if (result != DD_OK) OutputDebugStringA("Tarvex *WARNING* : SetCooperativeLevel() failed in D3DFEWindowProc()\n");
}

static void D3DFEEnterMenuLoop(HWND window) {
  if (!shell.fullScreen) return;
  if (D3DFEMenuNeedsDesktop()) D3DFESetMenuCooperativeLevel(window, DDSCL_NORMAL);
  D3DFEPauseDisplay();
  ClipCursor(NULL);
  D3DFEShowCursor(1);
}

static void D3DFEExitMenuLoop(HWND window) {
  if (!shell.fullScreen) return;
  if (D3DFEMenuNeedsDesktop()) D3DFESetMenuCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
  shell.clipCursorPending = 1;
  D3DFEShowCursor(0);
}

// ---------------------------------------------------------------------------
// Sizes and moves
// ---------------------------------------------------------------------------

static void D3DFEKeepWindowRect(HWND window, LPARAM lParam) {
  RECT* proposed = (RECT*)lParam;
  if (proposed) GetWindowRect(window, proposed);
}

static void D3DFEWindowMoved(HWND window) {
  if (shell.fullScreen || shell.minimized || shell.ignoreSizeMessages || shell.suspended) return;
  RECT rect;
  if (!GetWindowRect(window, &rect)) return;
  shell.windowX = rect.left;
  shell.windowY = rect.top;
}

// A restore rebuilds only when something changed while the window was minimised;
// a full-screen display always needs its surfaces again.
static void D3DFERestored() {
  if (!shell.displayChanged && !shell.fullScreen && shell.desktopDepth != 8) return;
  if (D3DFEReconfigure(D3DFECurrentSelection(), 0, -1) == D3DFE_SETUP_FAILED) D3DFERecreateFailed();
}

// The new client size becomes the render size; no check: WM_SIZING already held it
// to the limits.
static void D3DFEResized(HWND window, LPARAM lParam) {
  shell.windowWidth = LOWORD(lParam);
  shell.windowHeight = HIWORD(lParam);
  RECT rect;
  if (GetWindowRect(window, &rect)) {
    shell.windowX = rect.left;
    shell.windowY = rect.top;
    shell.windowOuterWidth = rect.right - rect.left;
    shell.windowOuterHeight = rect.bottom - rect.top;
  }
  // No device renders at this depth: the set-up that a usable depth brings back
  // takes the new size.
  if (D3DFEWaitingForDepth()) {
    InvalidateRect(window, NULL, FALSE);
    return;
  }
  shell.ready = 0;
  D3DFEReleaseAll();
  D3DFESelection s = D3DFECurrentSelection();
  if (!D3DFEInitialiseDirect3D(s.driver, s.fullScreen, s.mode, s.zBufferOn, s.buffering, s.device, s.zBufferFormat))
    D3DFERecreateFailed();
}

int D3DFEHandleWM_SIZE(LRESULT* result, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT unused = 0;
  if (!result) result = &unused;
  *result = 0;
  if (wParam == SIZE_MINIMIZED) {
    shell.minimized = 1;
    *result = DefWindowProcA(window, message, wParam, lParam);
  } else if (shell.minimized) {
    *result = DefWindowProcA(window, message, wParam, lParam);
    shell.minimized = 0;
    D3DFERestored();
  } else if (!shell.fullScreen) {
    D3DFEResized(window, lParam);
  }
  return 1;
}

static DWORD D3DFEClamp(DWORD value, DWORD low, DWORD high) {
  if (value < low) value = low;
  if (value > high) value = high;
  return value;
}

// Shortens the longer side so that `bitsPerPixel` over the client area fits `memory`.
static void D3DFECutToMemory(DWORD* w, DWORD* h, DWORD bitsPerPixel, DWORD memory) {
  if ((bitsPerPixel * *h * *w) / 8 <= memory || bitsPerPixel == 0) return;
  if (*w > *h) {
    if (*h) *w = (memory * 8) / (bitsPerPixel * *h);
  } else {
    if (*w) *h = (memory * 8) / (bitsPerPixel * *w);
  }
}

static void D3DFEHoldToVideoMemory(DWORD* w, DWORD* h) {
  if (shell.driverIndex < 0 || shell.driverIndex >= D3DFE_MAX_DRIVERS) return;
  const DriverRecord* driver = &drivers[shell.driverIndex];
  DWORD depth = shell.desktopDepth;
  DWORD zBits = D3DFEZBufferDepth(shell.driverIndex, shell.deviceIndex, shell.zBufferFormatIndex);
  if (driver->singleMemoryPool) {
    DWORD mem = driver->freeVideoMemory;
    if (shell.zBufferOn) {
      if ((zBits * *h * *w) / 8 + (depth * *h * *w) / 8 > mem) {
        DWORD bits = zBits + depth;
        if (bits == 0 || *w == 0 || *h == 0) return;
        if (*w > *h)
          *w = (mem * 8) / (bits * *h);
        else
          *h = (mem * 8) / (bits * *w);
      }
    } else {
      D3DFECutToMemory(w, h, depth, mem);
    }
    return;
  }
  if (shell.zBufferOn) D3DFECutToMemory(w, h, zBits, driver->freeZBufferMemory);
  D3DFECutToMemory(w, h, depth, driver->freeVideoMemory);
}

// An outer size smaller than the frame (or an inverted rectangle) is no client at
// all, not a wrapped-around huge one that the limits would turn into the largest
// window.
static DWORD D3DFEClientExtent(LONG low, LONG high, DWORD frame) {
  long long outer = (long long)high - (long long)low;
  return outer > (long long)frame ? (DWORD)(outer - (long long)frame) : 0;
}

// The proposed rectangle is exclusive (right and bottom lie one past the window),
// as GetWindowRect gives it; frameWidth and frameHeight are the exact differences
// between outer and client size, so the client size is right - left - frameWidth.
void D3DFEHandleWM_SIZING(RECT* rect) {
  if (!rect) return;
  shell.clientX = (DWORD)rect->left;
  shell.clientY = (DWORD)rect->top;
  DWORD w = D3DFEClientExtent(rect->left, rect->right, shell.frameWidth);
  DWORD h = D3DFEClientExtent(rect->top, rect->bottom, shell.frameHeight);
  w = D3DFEClamp(w, shell.minWindowWidth, shell.maxWindowWidth);
  h = D3DFEClamp(h, shell.minWindowHeight, shell.maxWindowHeight);
  D3DFEHoldToVideoMemory(&w, &h);
  w = D3DFEClamp(w, shell.minWindowWidth, shell.maxWindowWidth);
  h = D3DFEClamp(h, shell.minWindowHeight, shell.maxWindowHeight);
  rect->left = (LONG)shell.clientX;
  rect->top = (LONG)shell.clientY;
  rect->right = (LONG)(shell.clientX + shell.frameWidth + w);
  rect->bottom = (LONG)(shell.clientY + shell.frameHeight + h);
}

// ---------------------------------------------------------------------------
// Painting while suspended
// ---------------------------------------------------------------------------

static void D3DFERepaintLastFrame(HWND window) {
  RECT source;
  GetClientRect(window, &source);
  // Between a resize and the set-up that follows it the client area can be larger
  // than the back buffer: only what the back buffer holds is copied.
  if (!shell.fullScreen) {
    if ((DWORD)source.right > shell.windowWidth) source.right = (LONG)shell.windowWidth;
    if ((DWORD)source.bottom > shell.windowHeight) source.bottom = (LONG)shell.windowHeight;
  }
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  RECT destination = source;
  destination.left += origin.x;
  destination.right += origin.x;
  destination.top += origin.y;
  destination.bottom += origin.y;
  HRESULT result = shell.frontBuffer->Blt(&destination, shell.backBuffer, &source, DDBLT_WAIT, NULL);
  if (result == DDERR_SURFACELOST) {
    if (shell.frontBuffer->Restore() != DD_OK)
      OutputDebugStringA("Tarvex *WARNING* : Failed to restore primary surface.\n");
  } else if (result != DD_OK) {
    OutputDebugStringA("Tarvex *WARNING* : Blt() failed during painting operation.\n");
  }
}

// The paused message, centred in white on black; while the program waits for a
// usable depth the window says so.
static void D3DFEPaintPausedMessage(HWND window) {
  const char* text = D3DFEWaitingForDepth() ? "Paused: colour depth below 16 bpp" : shell.pausedMessage;
  HDC dc = GetDC(window);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColour = SetTextColor(dc, 0xFFFFFF);
  Rectangle(dc, client.left, client.top, client.right + 1, client.bottom + 1);
  int length = (int)strlen(text);
  SIZE extent = {0, 0};
  GetTextExtentPoint32A(dc, text, length, &extent);
  TextOutA(dc, (client.right - extent.cx) / 2, (client.bottom - extent.cy) / 2, text, length);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  ReleaseDC(window, dc);
}

void D3DFEPaintWindow(HWND window) {
  if (shell.ready == 1 && shell.backBuffer && shell.frontBuffer && shell.backBuffer->IsLost() == DD_OK) {
    D3DFERepaintLastFrame(window);
    return;
  }
  D3DFEPaintPausedMessage(window);
}

// ---------------------------------------------------------------------------
// D3DFEWindowProc
// ---------------------------------------------------------------------------

static LRESULT D3DFESystemCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (wParam & 0xFFF0) {
    case SC_MINIMIZE:
      shell.minimized = 1;
      break;
    case SC_CLOSE:
      shell.suspended = 1;
      D3DFEQuit();
      break;
    case SC_SCREENSAVE:
    case SC_MONITORPOWER:
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

static void D3DFESizing(LPARAM lParam, HWND window) {
  if (D3DFEFlag(D3DFE_PF_FIXED_WINDOW) || shell.fullScreen)
    D3DFEKeepWindowRect(window, lParam);
  else
    D3DFEHandleWM_SIZING((RECT*)lParam);
}

LRESULT CALLBACK D3DFEWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  D3DFECallAppWindowMessage(window, message, wParam, lParam);
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(shell.autoKilled ? D3DFE_EXIT_AUTOKILL : 0);
      return 0;
    case WM_MOVE:
      D3DFEWindowMoved(window);
      return 0;
    case WM_SIZE:
      if (!shell.ignoreSizeMessages) {
        LRESULT unused;
        shell.suspended = 1;
        D3DFEHandleWM_SIZE(&unused, window, message, wParam, lParam);
        shell.suspended = D3DFEWaitingForDepth();
      }
      return 0;
    case WM_PAINT:
      if (shell.suspended == 1) D3DFEPaintWindow(window);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_ACTIVATEAPP:
      if (shell.ready == 1) shell.suspended = wParam == 0 ? 1 : 0;
      return 0;
    case WM_DISPLAYCHANGE:
      D3DFEDisplayChange(wParam, lParam);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_COMMAND:
      if (D3DFECarryOutCommand(LOWORD(wParam))) return 0;
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
      return D3DFESystemCommand(window, message, wParam, lParam);
    case WM_ENTERMENULOOP:
      D3DFEEnterMenuLoop(window);
      return 0;
    case WM_EXITMENULOOP:
      D3DFEExitMenuLoop(window);
      return 0;
    case WM_SIZING:
      D3DFESizing(lParam, window);
      return 0;
    case WM_MOVING:
      if (shell.fullScreen) D3DFEKeepWindowRect(window, lParam);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
