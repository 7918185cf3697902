// The check of a requested rendering selection before it is set up: it adjusts
// the request where the machine cannot take it as asked, asking the user first,
// and creates nothing. Also the two video memory checks and the bit-depth flags.
//
// Memory arithmetic is unsigned 32-bit, and every product is divided by 8 on its
// own before sums are taken, as the menus do, so that both agree on what fits.
#include <string.h>

#include "shell_state.h"

DWORD D3DFEBitDepthFlag(DWORD bitCount) {
  switch (bitCount) {
    case 1: return DDBD_1;
    case 2: return DDBD_2;
    case 4: return DDBD_4;
    case 8: return DDBD_8;
    case 16: return DDBD_16;
    case 24: return DDBD_24;
    case 32: return DDBD_32;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Memory checks
// ---------------------------------------------------------------------------

static const DriverRecord* D3DFEDriverAt(DWORD driver) {
  static const DriverRecord none = {};
  return driver < D3DFE_MAX_DRIVERS ? &drivers[driver] : &none;
}

int D3DFECheckWindowMemory(DWORD driver, DWORD width, DWORD height, DWORD zBufferOn, DWORD zBits) {
  if (width > shell.maxWindowWidth || height > shell.maxWindowHeight) {
    D3DFEDebugPrint("Tarvex *WARNING* : Window dimensions exceeds maximums.\n");
    return 0;
  }
  if (shell.programFlags & D3DFE_PF_NO_MEMORY_CHECK) return 1;
  const DriverRecord* record = D3DFEDriverAt(driver);
  DWORD surface = (shell.desktopDepth * width * height) / 8;
  DWORD z = (width * height * zBits) / 8;
  if (record->singleMemoryPool) {
    if (zBufferOn && surface + z > record->freeVideoMemory) {
      D3DFEDebugPrint("Tarvex *WARNING* : Not enough memory for Z-Buffer.\n");
      return 0;
    }
    if (!zBufferOn && surface > record->freeVideoMemory) {
      D3DFEDebugPrint("Tarvex *WARNING* : Not enough memory for window surface.\n");
      return 0;
    }
    return 1;
  }
  if (zBufferOn && z > record->freeZBufferMemory) {
    D3DFEDebugPrint("Tarvex *WARNING* : Not enough memory for Z-Buffer.\n");
    return 0;
  }
  if (surface > record->freeVideoMemory) {
    D3DFEDebugPrint("Tarvex *WARNING* : Not enough memory for window surface.\n");
    return 0;
  }
  return 1;
}

int D3DFECheckFullScreenMemory(DWORD driver, DWORD width, DWORD height, DWORD depth, DWORD zBufferOn, DWORD zBits,
                               DWORD bufferCount, DWORD totalMemory, DWORD zMemory) {
  if (shell.programFlags & D3DFE_PF_NO_MEMORY_CHECK) return 1;
  const DriverRecord* record = D3DFEDriverAt(driver);
  DWORD frame = (width * height * depth * bufferCount) / 8;
  DWORD z = (width * height * zBits) / 8;
  if (record->singleMemoryPool) {
    if (zBufferOn && frame + z > totalMemory) {
      D3DFEDebugPrint("Tarvex *WARNING* : Not enough memory for Z-Buffer.\n");
      return 0;
    }
    if (!zBufferOn && frame > totalMemory) {
      D3DFEDebugPrint("Tarvex *WARNING* : Not enough memory for frame buffer.\n");
      return 0;
    }
    return 1;
  }
  if (zBufferOn && z > zMemory) {
    D3DFEDebugPrint("Tarvex *WARNING* : Not enough memory for Z-Buffer.\n");
    return 0;
  }
  if (frame > totalMemory) {
    D3DFEDebugPrint("Tarvex *WARNING* : Not enough memory for frame buffer.\n");
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// D3DFECheckRenderingVariables
// ---------------------------------------------------------------------------

// The request being checked.
struct D3DFESelection {
  int driver;
  BOOL fullScreen;
  int mode;
  BOOL zBufferOn;
  int zBufferFormat;
  DWORD buffering;
  int device;
};

static const DisplayModeRecord* D3DFEModeAt(int mode, int driver) {
  static const DisplayModeRecord none = {};
  if (driver < 0 || driver >= D3DFE_MAX_DRIVERS || mode < 0 || mode >= (int)modeCount[driver]) return &none;
  return &modes[mode][driver];
}

static const DeviceRecord* D3DFEDeviceAt(int device, int driver) {
  static const DeviceRecord none = {};
  if (driver < 0 || driver >= D3DFE_MAX_DRIVERS || device < 0 || device >= (int)deviceCount[driver]) return &none;
  return &devices[device][driver];
}

static int D3DFEBestDevice(int driver) {
  int device = D3DFEFindDevice(driver, &IID_IDirect3DTnLHalDevice);
  if (device == -1) device = D3DFEFindDevice(driver, &IID_IDirect3DHALDevice);
  return device == -1 ? 0 : device;
}

static int D3DFEAskOk(const char* text, UINT icon) { return D3DFEMessageBox(text, MB_OKCANCEL | icon) == IDOK; }

// A mode picked from the Modes menu while in a window: a window of the mode's size
// when the desktop depth and the memory allow it, else an offer of full screen.
static int D3DFEWindowSizeFromMode(D3DFESelection* s) {
  const DisplayModeRecord* mode = D3DFEModeAt(s->mode, s->driver);
  if (mode->depth != shell.desktopDepth) {
    if (!D3DFEAskOk(D3DFEFormat("Your current GDI colour depth is %u bpp\nand does not correspond to the selected "
                                "resolution.\nTherefore you can not set this resolution in Window Mode.\nSelect OK "
                                "to set this resolution in FullScreen mode.",
                                shell.desktopDepth),
                    MB_ICONWARNING))
      return 0;
    s->fullScreen = 1;
    return 1;
  }
  DWORD zBits = D3DFEZBufferDepth(s->driver, s->device, s->zBufferFormat);
  if (D3DFECheckWindowMemory((DWORD)s->driver, mode->width, mode->height, (DWORD)s->zBufferOn, zBits)) {
    shell.windowWidth = mode->width;
    shell.windowHeight = mode->height;
    D3DFEComputeWindowRect();
    return 1;
  }
  if (!D3DFEAskOk("Your current GDI memory is not enough to set this window size.\nSelect OK to enter FullScreen "
                  "mode.",
                  MB_ICONWARNING))
    return 0;
  s->fullScreen = 1;
  return 1;
}

// Leaving full screen on a driver that cannot render in a window: back to the
// primary display driver.
static void D3DFELeaveWindowlessDriver(D3DFESelection* s) {
  D3DFEShowCursor(1);
  if (shell.directDraw) {
    shell.ignoreSizeMessages = 1;
    shell.directDraw->SetCooperativeLevel(shell.window, DDSCL_NORMAL);
    shell.ignoreSizeMessages = 0;
  }
  shell.ready = 0;
  s->driver = 0;
}

static const char* D3DFESafeModeText(const char* question, int driver) {
  const DisplayModeRecord* safe = D3DFEModeAt(defaultMode[driver], driver);
  return D3DFEFormat("%s\nPress OK to use safe mode (%u*%u*%u)", question, safe->width, safe->height, safe->depth);
}

// Full screen on a hardware device: the mode's depth must be one the device
// renders at, and the flipping chain must fit the video memory.
static int D3DFECheckFullScreen(D3DFESelection* s) {
  const DeviceRecord* device = D3DFEDeviceAt(s->device, s->driver);
  if (!device->hardware) return 1;
  if (!(D3DFEBitDepthFlag(D3DFEModeAt(s->mode, s->driver)->depth) & device->caps.dwDeviceRenderBitDepth)) {
    D3DFEShowCursor(1);
    int ok = D3DFEAskOk(D3DFESafeModeText("This 3D device does not support this color depth.", s->driver),
                        MB_ICONWARNING);
    D3DFEShowCursor(0);
    if (!ok) return 0;
    s->mode = defaultMode[s->driver];
  }
  const DisplayModeRecord* mode = D3DFEModeAt(s->mode, s->driver);
  const DriverRecord* driver = D3DFEDriverAt((DWORD)s->driver);
  DWORD zBits = D3DFEZBufferDepth(s->driver, s->device, s->zBufferFormat);
  if (!D3DFECheckFullScreenMemory((DWORD)s->driver, mode->width, mode->height, mode->depth, (DWORD)s->zBufferOn,
                                  zBits, s->buffering, driver->totalVideoMemory, driver->freeZBufferMemory)) {
    D3DFEShowCursor(1);
    int ok = D3DFEAskOk(D3DFESafeModeText("Not enough memory to set this display mode with this 3D device.", s->driver),
                        MB_ICONWARNING);
    D3DFEShowCursor(0);
    if (!ok) return 0;
    s->mode = defaultMode[s->driver];
    s->buffering = 2;
  }
  return 1;
}

// A window needs a desktop depth that the device renders at.
static int D3DFECheckWindowDepth(const D3DFESelection* s) {
  const DeviceRecord* device = D3DFEDeviceAt(s->device, s->driver);
  if ((D3DFEBitDepthFlag(shell.desktopDepth) & device->caps.dwDeviceRenderBitDepth) && shell.desktopDepth >= 16)
    return 1;
  static const char format[] = "GDI color depth (%d bpp) is not supported by this D3D device.\n";
  D3DFEDebugPrint(format, (int)shell.desktopDepth);
  D3DFEShowCursor(1);
  D3DFEPauseDisplay();
  D3DFEMessageBox(D3DFEFormat(format, (int)shell.desktopDepth), MB_ICONWARNING);
  D3DFEShowCursor(0);
  return 0;
}

// Steps that decide between window and full screen; returns 0 on a refusal.
static int D3DFEDecideSelection(D3DFESelection* s, int sizeFromMode) {
  int windowMode = !shell.fullScreen;
  if (s->fullScreen && windowMode && !sizeFromMode) {
    s->mode = D3DFEFindMode(s->driver, shell.windowWidth, shell.windowHeight, shell.desktopDepth);
    if (s->mode == -1) s->mode = defaultMode[s->driver];
  }
  if (!s->fullScreen && sizeFromMode && !D3DFEWindowSizeFromMode(s)) return 0;
  if (!D3DFEDriverAt((DWORD)shell.driverIndex)->canRenderWindowed && !s->fullScreen) D3DFELeaveWindowlessDriver(s);
  if (s->driver != shell.driverIndex) {
    s->mode = defaultMode[s->driver];
    s->device = D3DFEBestDevice(s->driver);
  }
  if (!D3DFEDriverAt((DWORD)s->driver)->canRenderWindowed && windowMode) {
    if (!D3DFEAskOk("This display driver requires a FullScreen mode.\nPress OK to enter FullScreen mode\n",
                    MB_ICONINFORMATION))
      return 0;
    s->fullScreen = 1;
  } else if (!s->fullScreen) {
    if (shell.windowWidth > shell.screenWidth) shell.windowWidth = shell.screenWidth;
    if (shell.windowHeight > shell.screenHeight) shell.windowHeight = shell.screenHeight;
  }
  return s->fullScreen ? D3DFECheckFullScreen(s) : D3DFECheckWindowDepth(s);
}

int D3DFEWaitingForDepth(void) { return !shell.ready && !shell.fullScreen && shell.desktopDepth < 16; }

int D3DFECheckRenderingVariables(int* driver, BOOL* fullScreen, int* mode, BOOL* zBufferOn, int* zBufferFormat,
                                 DWORD* buffering, int* device, int sizeFromMode) {
  D3DFESelection s = {*driver, *fullScreen, *mode, *zBufferOn, *zBufferFormat, *buffering, *device};
  int waiting = D3DFEWaitingForDepth();
  shell.suspended = 1;
  if (shell.fullScreen || shell.displayChanged) shell.ready = 0;

  if (!D3DFEDecideSelection(&s, sizeFromMode)) {
    // A refusal keeps what ran: a program waiting for a usable depth has nothing
    // set up to go back to, so it goes on waiting instead of rendering.
    shell.ready = waiting ? 0 : 1;
    shell.suspended = waiting ? 1 : 0;
    return 0;
  }
  *driver = s.driver;
  *fullScreen = s.fullScreen;
  *mode = s.mode;
  *zBufferOn = s.zBufferOn;
  *zBufferFormat = s.zBufferFormat;
  *buffering = s.buffering;
  *device = s.device;
  if (shell.fullScreen) shell.ready = 1;
  shell.suspended = 0;
  return 1;
}
