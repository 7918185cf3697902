// The program entry: start-up (machine checks, window, display configuration, the
// application's declaration, the command line, the selection check and the first
// set-up), the main loop, and shutdown. Early failures leave by exit paths E1 to
// E7, each with its diagnostic line and message box, and return 0.
#include <string.h>

#include "menus.h"
#include "shell_state.h"
#include "window_proc.h"

static const char windowClassName[] = "TarvexClass";

// ---------------------------------------------------------------------------
// Exit paths
// ---------------------------------------------------------------------------

static int D3DFEEndOfProgram(void) {
  OutputDebugStringA("Tarvex : End of program\n");
  return 0;
}

// E1 to E4: before AppStart, boxes without an owner.
static int D3DFEEarlyExit(const char* line, const char* box, UINT icon) {
  OutputDebugStringA(line);
  MessageBoxA(NULL, box, shell.caption, icon);
  return D3DFEEndOfProgram();
}

// E5 to E7: after AppStart, which is given its AppEnd; a failed set-up (E7) also
// releases what it made.
static int D3DFELateExit(const char* line, const char* box, UINT icon, HWND owner, int releaseAll) {
  OutputDebugStringA(line);
  MessageBoxA(owner, box, shell.caption, icon);
  D3DFECallAppEnd();
  if (releaseAll) D3DFEReleaseAll();
  return D3DFEEndOfProgram();
}

// ---------------------------------------------------------------------------
// Start-up steps
// ---------------------------------------------------------------------------

static void D3DFERegisterWindowClass(HINSTANCE instance, HINSTANCE previousInstance) {
  WNDCLASSA* windowClass = &shell.windowClass;
  windowClass->style = CS_HREDRAW | CS_VREDRAW;
  windowClass->lpfnWndProc = D3DFEWindowProc;
  windowClass->cbClsExtra = 0;
  windowClass->cbWndExtra = 0;
  windowClass->hInstance = instance;
  windowClass->hIcon = NULL;
  windowClass->hCursor = LoadCursorA(NULL, IDC_ARROW);
  windowClass->hbrBackground = NULL;
  windowClass->lpszMenuName = NULL;
  windowClass->lpszClassName = windowClassName;
  if (!previousInstance) RegisterClassA(windowClass);
}

static void D3DFEMeasureDesktop(void) {
  shell.screenWidth = (DWORD)GetSystemMetrics(SM_CXSCREEN);
  shell.screenHeight = (DWORD)GetSystemMetrics(SM_CYSCREEN);
  HDC dc = GetDC(NULL);
  shell.desktopDepth = (DWORD)GetDeviceCaps(dc, BITSPIXEL);
  ReleaseDC(NULL, dc);
}

// Smaller screens get smaller windows; the limits never exceed the screen.
static void D3DFEFitWindowToScreen(void) {
  if (shell.maxWindowWidth > shell.screenWidth) shell.maxWindowWidth = shell.screenWidth;
  if (shell.maxWindowHeight > shell.screenHeight) shell.maxWindowHeight = shell.screenHeight;
  if (shell.screenWidth < 800) {
    shell.windowWidth = 512;
    shell.windowHeight = 384;
  }
  if (shell.screenWidth < 640) {
    shell.windowWidth = 320;
    shell.windowHeight = 240;
  }
  if (shell.windowWidth > shell.maxWindowWidth) shell.windowWidth = shell.maxWindowWidth;
  if (shell.windowHeight > shell.maxWindowHeight) shell.windowHeight = shell.maxWindowHeight;
}

static HWND D3DFECreateMainWindow(HINSTANCE instance) {
  return CreateWindowExA(0, windowClassName, shell.caption, shell.windowStyle, shell.windowX, shell.windowY,
                         shell.windowOuterWidth, shell.windowOuterHeight, NULL, NULL, instance, NULL);
}

// The T&L HAL device, else the HAL device, else the first device of the list.
static int D3DFEBestDeviceOf(int driver) {
  int device = D3DFEFindDevice(driver, &IID_IDirect3DTnLHalDevice);
  if (device == -1) device = D3DFEFindDevice(driver, &IID_IDirect3DHALDevice);
  return device == -1 ? 0 : device;
}

static void D3DFEInitialSelection(void) {
  shell.driverIndex = 0;
  shell.fullScreen = 0;
  shell.modeIndex = defaultMode[0];
  shell.vsync = 1;
  shell.zBufferOn = 0;
  shell.zBufferFormatIndex = 0;
  shell.buffering = 2;
  shell.deviceIndex = D3DFEBestDeviceOf(0);
}

static int D3DFEWantsSecondary(void) {
  return (shell.programFlags & (D3DFE_PF_SECONDARY | D3DFE_PF_FORCE_SECONDARY)) != 0;
}

// ProgramFlags turned into the selection; of the buffering bits the later test
// wins (triple over double over single).
static void D3DFEApplyFlagsToSelection(void) {
  DWORD flags = shell.programFlags;
  if (flags & (D3DFE_PF_FULLSCREEN | D3DFE_PF_FULLSCREEN_ONLY)) shell.fullScreen = 1;
  if (flags & D3DFE_PF_NO_VSYNC) shell.vsync = 0;
  if (flags & (D3DFE_PF_ZBUFFER | D3DFE_PF_FORCE_ZBUFFER_ON)) shell.zBufferOn = 1;
  if (flags & (D3DFE_PF_SINGLEBUFFER | D3DFE_PF_FORCE_SINGLEBUFFER)) shell.buffering = 1;
  if (flags & D3DFE_PF_FORCE_DOUBLEBUFFER) shell.buffering = 2;
  if (flags & (D3DFE_PF_TRIPLEBUFFER | D3DFE_PF_FORCE_TRIPLEBUFFER)) shell.buffering = 3;
  if (flags & D3DFE_PF_RGBDEVICE) shell.deviceIndex = 0;
  if (flags & D3DFE_PF_REFDEVICE) {
    shell.deviceIndex = D3DFEFindDevice(shell.driverIndex, &IID_IDirect3DRefDevice);
    if (shell.deviceIndex == -1) {
      OutputDebugStringA("Tarvex *WARNING* : Reference driver not available.\nUse the registry file enablerefrast.reg "
                         "in the DirectX 7 SDK to enable it.\nUsing RGB driver.\n");
      shell.deviceIndex = 0;
    }
  }
}

// A secondary driver that cannot render in a window is taken in full screen, as the
// application's own secondary flag asks for (it sets the full-screen flag with it);
// the check would otherwise move a windowed request back to the primary driver.
// The line names the mode, since a window size asked for cannot be had.
static void D3DFESecondaryImpliesFullScreen(void) {
  if (!D3DFEWantsSecondary() || shell.fullScreen || drivers[shell.driverIndex].canRenderWindowed) return;
  shell.fullScreen = 1;
  if (shell.modeIndex < 0 || (DWORD)shell.modeIndex >= modeCount[shell.driverIndex]) {
    OutputDebugStringA("Tarvex : The secondary display driver renders only in full screen: starting in full screen.\n");
    return;
  }
  const DisplayModeRecord* mode = &modes[shell.modeIndex][shell.driverIndex];
  D3DFEDebugPrint("Tarvex : The secondary display driver renders only in full screen: starting in full screen at "
                  "%ux%ux%u.\n",
                  (unsigned)mode->width, (unsigned)mode->height, (unsigned)mode->depth);
}

// The last Z-buffer format with the Z (and stencil) depths the command line asked
// for; the default stays without a match.
static void D3DFEApplyRequestedDepths(void) {
  if (!shell.requestedZDepth) return;
  const DeviceRecord* device = &devices[shell.deviceIndex][shell.driverIndex];
  for (DWORD i = 0; i < device->zBufferFormatCount; ++i) {
    const DDPIXELFORMAT* format = &device->zBufferFormats[i];
    if (D3DFECountBits(format->dwZBitMask) != shell.requestedZDepth) continue;
    if (shell.requestedStencilDepth &&
        (!(format->dwFlags & DDPF_STENCILBUFFER) ||
         D3DFECountBits(format->dwStencilBitMask) != shell.requestedStencilDepth))
      continue;
    shell.zBufferFormatIndex = (int)i;
  }
}

static void D3DFEPlaceWindow(void) {
  SetWindowTextA(shell.window, shell.caption);
  SetClassLongPtrA(shell.window, GCLP_HICON, (LONG_PTR)shell.icon);
  if (shell.programFlags & D3DFE_PF_FIXED_WINDOW) {
    shell.windowStyle &= ~(DWORD)WS_THICKFRAME;
    SetWindowLongA(shell.window, GWL_STYLE, (LONG)shell.windowStyle);
  }
  if (shell.windowSizeGiven || (shell.programFlags & D3DFE_PF_NO_MENU)) {
    D3DFEComputeWindowRect();
    shell.ignoreSizeMessages = 1;
    SetWindowPos(shell.window, NULL, shell.windowX, shell.windowY, shell.windowOuterWidth, shell.windowOuterHeight,
                 SWP_NOZORDER | SWP_SHOWWINDOW);
    shell.ignoreSizeMessages = 0;
  }
}

static void D3DFEShowMainWindow(int showCommand) {
  SetCursor(shell.windowClass.hCursor);
  D3DFEShowCursor(1);
  D3DFEMergeAccelerators();
  ShowWindow(shell.window, showCommand);
  UpdateWindow(shell.window);
}

// ---------------------------------------------------------------------------
// Main loop and shutdown
// ---------------------------------------------------------------------------

// Takes every waiting message; 0 once the quit message has been taken.
static int D3DFEPumpMessages(void) {
  while (PeekMessageA(&shell.message, NULL, 0, 0, PM_REMOVE)) {
    if (shell.message.message == WM_QUIT) return 0;
    if (TranslateAcceleratorA(shell.window, shell.accelerators, &shell.message)) continue;
    TranslateMessage(&shell.message);
    DispatchMessageA(&shell.message);
  }
  return 1;
}

static void D3DFERenderFailed(void) {
  shell.ready = 0;
  shell.suspended = 1;
  D3DFEShowCursor(1);
  if (!(shell.programFlags & D3DFE_PF_QUIET_FAILURES)) {
    OutputDebugStringA("Tarvex : D3DFERender() has failed! Aborting program\n");
    D3DFEMessageBox("Rendering has failed\nAborting program", MB_ICONERROR);
  }
  D3DFEQuit();
}

static int D3DFECanRender(void) { return !shell.minimized && !shell.suspended && shell.ready; }

// Renders as fast as it can; with nothing to render (minimised, inactive, not set
// up) it sleeps until the next message instead of polling, so that a program at
// rest costs nothing. Any message, a timer tick included, ends the wait, and the
// next pass renders again at once when the flags allow it.
static void D3DFEMainLoop(void) {
  int running = 1;
  while (running) {
    running = D3DFEPumpMessages();
    if (D3DFECanRender()) {
      if (!D3DFERender()) D3DFERenderFailed();
    } else if (running) {
      WaitMessage();
    }
  }
}

static int D3DFEShutdown(void) {
  Sleep(100);
  ClipCursor(NULL);
  if (shell.accelerators) DestroyAcceleratorTable(shell.accelerators);
  shell.accelerators = NULL;
  D3DFECallAppEnd();
  D3DFEShowCursor(1);
  OutputDebugStringA("Tarvex : End of program\n");
  return (int)shell.message.wParam;
}

// ---------------------------------------------------------------------------
// D3DFEWinMain
// ---------------------------------------------------------------------------

int D3DFEWinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand) {
  char appArguments[D3DFE_APP_ARGUMENTS_SIZE];
  D3DFESetDefaults();
  if (!D3DFECheckWindowsVersion(4, 0, 0))
    return D3DFEEarlyExit("Tarvex *ERROR* : Windows 98 minimum is required to run Tarvex for DirectX 7.\n",
                          D3DFEFormat("Windows 98 minimum is required to run Tarvex for DirectX 7."), MB_ICONERROR);
  D3DFERegisterWindowClass(instance, previousInstance);
  shell.previousInstance = previousInstance;
  shell.windowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
  D3DFEMeasureDesktop();
  if (shell.desktopDepth < 16)
    return D3DFEEarlyExit("Tarvex *ERROR* : Color depth is lower than 16 bpp.\n",
                          D3DFEFormat("Can not run program with a color depth of %u\nColor depth must be at least 16 bpp",
                                      shell.desktopDepth),
                          MB_ICONERROR);
  D3DFEFitWindowToScreen();
  D3DFEComputeWindowRect();
  shell.window = D3DFECreateMainWindow(instance);
  if (!shell.window)
    return D3DFEEarlyExit("Tarvex *ERROR* : Window could not be created\n", "Unable to create Window", MB_ICONERROR);
  if (!D3DFEGetDirectDrawConfig())
    return D3DFEEarlyExit("Tarvex *ERROR* : D3DFEGetDirectDrawConfig() failed.\n",
                          "DirectDraw configuration does not match minimal requirements", MB_ICONERROR);
  D3DFEInitialSelection();

  D3DFEStripShellOptions(commandLine, appArguments);
  D3DFECallAppStart(shell.windowClass.hInstance, shell.window, appArguments);
  D3DFEParseCommandLine(commandLine);
  if (D3DFEWantsSecondary() && shell.driverCount < 2)
    return D3DFELateExit("Tarvex *ERROR* : No secondary device exists so it can't be forced On!\n",
                         "Secondary device has been selected in the User Preferences\nbut no secondary device is "
                         "available. Exiting program",
                         MB_ICONWARNING, NULL, 0);
  if (D3DFEWantsSecondary()) {
    shell.driverIndex = 1;
    shell.modeIndex = defaultMode[1];
    shell.deviceIndex = D3DFEBestDeviceOf(1);
  }
  D3DFEApplyFlagsToSelection();
  D3DFESecondaryImpliesFullScreen();
  shell.zBufferFormatIndex = D3DFEDefaultZBufferFormat(shell.driverIndex, shell.deviceIndex,
                                                       (shell.programFlags & D3DFE_PF_STENCIL) != 0);
  D3DFEApplyRequestedDepths();

  D3DFEPlaceWindow();
  D3DFEShowMainWindow(showCommand);
  if (!D3DFECheckRenderingVariables(&shell.driverIndex, &shell.fullScreen, &shell.modeIndex, &shell.zBufferOn,
                                    &shell.zBufferFormatIndex, &shell.buffering, &shell.deviceIndex, 0))
    return D3DFELateExit("Tarvex *ERROR* : D3DFECheckRenderingVariables failed in Winmain().\n",
                         "Default variables are not supported", MB_ICONERROR, shell.window, 0);
  if (!D3DFEInitialiseDirect3D(shell.driverIndex, shell.fullScreen, shell.modeIndex, shell.zBufferOn, shell.buffering,
                               shell.deviceIndex, shell.zBufferFormatIndex))
    return D3DFELateExit("Tarvex *ERROR* : D3DFEInitialiseDirect3D() failed in Winmain().\n",
                         "Failed to initialise Direct3D\n", MB_ICONERROR, shell.window, 1);
  if (!(shell.programFlags & D3DFE_PF_FRAME_RATE_PER_FRAME))
    SetTimer(shell.window, D3DFE_FRAME_RATE_TIMER, D3DFE_FRAME_RATE_PERIOD, D3DFEFrameRateTimer);
  D3DFEMainLoop();
  return D3DFEShutdown();
}
