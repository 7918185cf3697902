// The shell's one global state record, its display configuration tables, its
// scratch text buffer, and the functions every part of the shell shares.
#pragma once

#include "platform/win32.h"
#include "platform/dx7.h"
#include "tarvex.h"

// ---------------------------------------------------------------------------
// Fixed limits
// ---------------------------------------------------------------------------

#define D3DFE_MAX_DRIVERS 5
#define D3DFE_MAX_MODES 52
#define D3DFE_MAX_DEVICES 10
#define D3DFE_MAX_ZBUFFER_FORMATS 8
#define D3DFE_MAX_ACCELERATORS 50
#define D3DFE_MESSAGE_TEXT_SIZE 512
#define D3DFE_CAPTION_SIZE 128
#define D3DFE_CAPTURE_DIRECTORY_SIZE 256
#define D3DFE_PAUSED_MESSAGE_SIZE 64
#define D3DFE_PAUSED_MESSAGE_MAX 62
#define D3DFE_DRIVER_NAME_SIZE 50
#define D3DFE_DESCRIPTION_SIZE 256
#define D3DFE_DEVICE_NAME_SIZE 50

// Command-line buffers.
#define D3DFE_COMMAND_LINE_MAX 299
#define D3DFE_OPTION_VALUE_MAX 31
#define D3DFE_CAPTURE_DIRECTORY_MAX 254
#define D3DFE_APP_ARGUMENTS_SIZE 512

#define D3DFE_FRAME_RATE_TIMER 99
#define D3DFE_FRAME_RATE_PERIOD 2000
#define D3DFE_EXIT_AUTOKILL 555

// ---------------------------------------------------------------------------
// ShellState
// ---------------------------------------------------------------------------

struct ShellState {
  LPDIRECTDRAW7 directDraw;
  LPDIRECTDRAWSURFACE7 frontBuffer;
  LPDIRECTDRAWSURFACE7 backBuffer;
  LPDIRECTDRAWSURFACE7 zBuffer;
  LPDIRECTDRAWCLIPPER clipper;
  LPDIRECT3D7 direct3D;
  LPDIRECT3DDEVICE7 device;
  MSG message;
  HWND window;
  WNDCLASSA windowClass;
  HINSTANCE previousInstance;
  HICON icon;
  DWORD screenWidth, screenHeight;
  DWORD desktopDepth;
  DWORD windowStyle;
  DWORD clientX, clientY;
  DWORD windowWidth, windowHeight;
  LONG windowX, windowY, windowOuterWidth, windowOuterHeight;
  DWORD frameWidth, frameHeight;
  DWORD maxWindowWidth, maxWindowHeight;
  DWORD minWindowWidth, minWindowHeight;
  HMENU menuBar, fileMenu, devicesMenu, bufferingMenu, modesMenu;
  HMENU appMenu;
  ACCEL acceleratorEntries[D3DFE_MAX_ACCELERATORS];
  HACCEL accelerators;
  BOOL suspended;
  BOOL minimized;
  BOOL ready;
  BOOL ignoreSizeMessages;
  BOOL windowSizeGiven;
  BOOL fullScreen;
  BOOL zBufferOn;
  BOOL clearFrame;
  BOOL displayChanged;
  BOOL viewInitialised;
  BOOL autoKill;
  BOOL autoKilled;
  BOOL noZClear;
  BOOL vsync;
  BOOL clipCursorPending;
  DWORD buffering;
  int driverIndex;
  int modeIndex;
  int deviceIndex;
  int zBufferFormatIndex;
  DWORD requestedZDepth;
  DWORD requestedStencilDepth;
  DWORD framesPerSecond;
  DWORD framesSinceTick;
  int captureFrame;
  DWORD autoKillFrames;
  DWORD clearColour;
  int setting;
  DWORD textureCount;
  DWORD textureFormatCount;
  int opaqueTextureFormat, translucentTextureFormat;
  DWORD programFlags;
  char caption[D3DFE_CAPTION_SIZE];
  char captureDirectory[D3DFE_CAPTURE_DIRECTORY_SIZE];
  char pausedMessage[D3DFE_PAUSED_MESSAGE_SIZE];
  DWORD driverCount;
  DWORD frameCount;
  DWORD defaultScreenWidth, defaultScreenHeight, defaultScreenDepth;
  DWORD optionWidth, optionHeight, optionDepth;
};

extern ShellState shell;

// Scratch buffer for every formatted diagnostic and message-box text.
extern char messageText[D3DFE_MESSAGE_TEXT_SIZE];
// Whether D3DFEShowCursor last showed the cursor (start value 1).
extern BOOL cursorShown;

// ---------------------------------------------------------------------------
// Display configuration tables (filled once at start)
// ---------------------------------------------------------------------------

struct DriverRecord {
  GUID guid;
  GUID* guidPointer;
  char name[D3DFE_DRIVER_NAME_SIZE];
  char description[D3DFE_DESCRIPTION_SIZE];
  DDCAPS halCaps;
  BOOL canRenderWindowed;
  BOOL singleMemoryPool;
  DWORD totalVideoMemory;
  DWORD freeZBufferMemory;
  DWORD freeVideoMemory;
};

struct DisplayModeRecord {
  DWORD width;
  DWORD height;
  DWORD depth;
  BOOL selectable;
};

struct DeviceRecord {
  BOOL hardware;
  D3DDEVICEDESC7 caps;
  DWORD zBufferFormatCount;
  DDPIXELFORMAT zBufferFormats[D3DFE_MAX_ZBUFFER_FORMATS];
  char name[D3DFE_DEVICE_NAME_SIZE];
  char description[D3DFE_DESCRIPTION_SIZE];
};

extern DriverRecord drivers[D3DFE_MAX_DRIVERS];
extern DisplayModeRecord modes[D3DFE_MAX_MODES][D3DFE_MAX_DRIVERS];
extern DWORD modeCount[D3DFE_MAX_DRIVERS];
extern int defaultMode[D3DFE_MAX_DRIVERS];
extern DeviceRecord devices[D3DFE_MAX_DEVICES][D3DFE_MAX_DRIVERS];
extern DWORD deviceCount[D3DFE_MAX_DRIVERS];

// ---------------------------------------------------------------------------
// Diagnostics (diagnostics.cpp)
// ---------------------------------------------------------------------------

// Formats into messageText (bounded) and writes it to the debugger output.
void D3DFEDebugPrint(const char* format, ...);
// Formats into messageText (bounded) and returns it.
const char* D3DFEFormat(const char* format, ...);
// A message box owned by the main window, captioned with the program's caption.
int D3DFEMessageBox(const char* text, UINT flags);
// Copies at most size - 1 characters and always terminates.
void D3DFECopyText(char* destination, const char* source, size_t size);

// ---------------------------------------------------------------------------
// Application contract (application.cpp)
// ---------------------------------------------------------------------------

void D3DFECallAppStart(HINSTANCE instance, HWND window, char* arguments);
void D3DFECallAppEnd(void);
void D3DFECallAppWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int D3DFECallInitView(LPDIRECTDRAW7 directDraw, LPDIRECT3D7 direct3D, LPDIRECT3DDEVICE7 device,
                      DWORD width, DWORD height);
void D3DFECallFreeView(void);
int D3DFECallRenderScene(LPDIRECT3DDEVICE7 device);

// ---------------------------------------------------------------------------
// Start-up, main loop and shutdown services (services.cpp, entry.cpp)
// ---------------------------------------------------------------------------

void D3DFESetDefaults(void);
void D3DFEQuit(void);
void D3DFEShowCursor(int show);
void D3DFEComputeWindowRect(void);
int D3DFECheckWindowsVersion(DWORD major, DWORD minor, DWORD servicePack);

// ---------------------------------------------------------------------------
// Command line (command_line.cpp)
// ---------------------------------------------------------------------------

void D3DFEStripShellOptions(const char* commandLine, char* appArguments);
void D3DFERemoveText(char* text, const char* part);
void D3DFEParseCommandLine(char* commandLine);

// ---------------------------------------------------------------------------
// Display configuration (display_config.cpp, display_lookup.cpp)
// ---------------------------------------------------------------------------

int D3DFEGetDirectDrawConfig(void);
int D3DFEFindDevice(int driver, const GUID* guid);
int D3DFEFindMode(int driver, DWORD width, DWORD height, DWORD depth);
int D3DFEDefaultZBufferFormat(int driver, int device, int wantStencil);
DWORD D3DFECountBits(DWORD mask);
DWORD D3DFEFreeVideoMemoryInfo(LPDIRECTDRAW7 directDraw, DWORD capsFlags);
DWORD D3DFETotalVideoMemoryInfo(LPDIRECTDRAW7 directDraw, DWORD capsFlags);
// The free-memory rule, applied to one driver's record.
void D3DFEMeasureFreeMemory(DriverRecord* driver, LPDIRECTDRAW7 directDraw);

// ---------------------------------------------------------------------------
// Direct3D set-up and release (direct3d_setup.cpp)
// ---------------------------------------------------------------------------

int D3DFEInitialiseDirect3D(int driver, BOOL fullScreen, int mode, BOOL zBufferOn, DWORD buffering, int device,
                            int zBufferFormat);
void D3DFEReleaseAll(void);
void D3DFEReleaseTextures(void);

// ---------------------------------------------------------------------------
// Frame (frame.cpp, frame_rate.cpp, pause_display.cpp)
// ---------------------------------------------------------------------------

int D3DFERender(void);
int CheckForLostSurfaces(void);
void CALLBACK D3DFEFrameRateTimer(HWND window, UINT message, UINT_PTR timer, DWORD systemTime);
DWORD D3DFEInstantFrameRate(void);
// Forgets the counter frequency and reading, as at program start.
void D3DFEResetInstantFrameRate(void);
void D3DFEPauseDisplay(void);
// The client rectangle of the main window in screen coordinates.
void D3DFEClientRectOnScreen(RECT* rect);

// ---------------------------------------------------------------------------
// Screen capture (screen_capture.cpp)
// ---------------------------------------------------------------------------

int D3DFEScreenCapture(const char* directory);
int D3DFEFileExists(const char* name);

// ---------------------------------------------------------------------------
// Rendering selection check (selection_check.cpp)
// ---------------------------------------------------------------------------

// The seven values are read and, on acceptance only, written back; callers pass
// ShellState's own fields for what they do not change.
int D3DFECheckRenderingVariables(int* driver, BOOL* fullScreen, int* mode, BOOL* zBufferOn, int* zBufferFormat,
                                 DWORD* buffering, int* device, int sizeFromMode);
int D3DFECheckWindowMemory(DWORD driver, DWORD width, DWORD height, DWORD zBufferOn, DWORD zBits);
int D3DFECheckFullScreenMemory(DWORD driver, DWORD width, DWORD height, DWORD depth, DWORD zBufferOn,
                               DWORD zBits, DWORD bufferCount, DWORD totalMemory, DWORD zMemory);
DWORD D3DFEBitDepthFlag(DWORD bitCount);
// The Z depth of a device's Z-buffer format row, 0 when the row does not exist.
DWORD D3DFEZBufferDepth(int driver, int device, int format);
// The desktop went below 16 bits in a window and the user declined to end the
// program: nothing is set up and nothing renders until a usable depth comes back.
int D3DFEWaitingForDepth(void);
