// The contract with the one application the shell drives: its registered
// callbacks, D3DFESetProgram (declaration and "_Default..." variables) and
// D3DFEQuery.
#include <string.h>

#include "shell_state.h"

// Passes calls from the shell to the application and carries the application's settings into the
// shared `shell` record and back out. Calls go through a private copy of a table of function
// pointers, where a null entry is skipped or answered with 1. Settings arrive through one entry
// point: a recognised variable name changes its own fields and ends there, while other calls
// update caption, handles and accumulated flags, then derive switches from those flags. Queries
// read the same record, so they report its state at the moment of the call.
static D3DFEApplication application;

void D3DFERegisterApplication(const D3DFEApplication* table) {
  // The table is copied, so later changes to the caller's own table have no effect until it
  // registers again; null clears every callback.
  if (table)
    application = *table;
  else
    memset(&application, 0, sizeof(application));
}

// ---------------------------------------------------------------------------
// Callbacks
// ---------------------------------------------------------------------------

void D3DFECallAppStart(HINSTANCE instance, HWND window, char* arguments) {
  // Static storage starts zeroed, so a call before registration finds null here and does nothing.
  if (application.appStart) application.appStart(instance, window, arguments);
}

void D3DFECallAppEnd(void) {
  if (application.appEnd) application.appEnd();
}

void D3DFECallAppWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (application.appWindowMessage) application.appWindowMessage(window, message, wParam, lParam);
}

int D3DFECallInitView(LPDIRECTDRAW7 directDraw, LPDIRECT3D7 direct3D, LPDIRECT3DDEVICE7 device, DWORD width,
                      DWORD height) {
  if (!application.initView) return 1;
  return application.initView(directDraw, direct3D, device, width, height);
}

void D3DFECallFreeView(void) {
  if (application.freeView) application.freeView();
}

int D3DFECallRenderScene(LPDIRECT3DDEVICE7 device) {
  if (!application.renderScene) return 1;
  return application.renderScene(device);
}

// ---------------------------------------------------------------------------
// D3DFESetProgram
// ---------------------------------------------------------------------------

// A full-screen size asked for through the variables selects its mode once both
// width and height are known.
static void D3DFELookUpDefaultMode(void) {
  // Zero means not given yet. This runs after each of the three variables, so their order is free:
  // width 800 alone stops here, height 600 starts the search, and a depth set later searches
  // again.
  if (!shell.defaultScreenWidth || !shell.defaultScreenHeight) return;
  DWORD depth = shell.defaultScreenDepth ? shell.defaultScreenDepth : shell.desktopDepth;
  int mode = D3DFEFindMode(shell.driverIndex, shell.defaultScreenWidth, shell.defaultScreenHeight, depth);
  // When no mode matches, the earlier selection stays.
  if (mode != -1) shell.modeIndex = mode;
}

static DWORD D3DFEClamp(DWORD value, DWORD low, DWORD high) {
  // The lower bound is applied last, so it wins if the bounds ever cross. With bounds 100 and
  // 2000, 5000 becomes 2000 and 50 becomes 100.
  if (value > high) value = high;
  if (value < low) value = low;
  return value;
}

// Sets the variable `name` names and returns 1, or returns 0 for any other name.
static int D3DFESetVariable(const char* name, DWORD_PTR value) {
  // Where pointers are 64 bits wide this cast drops the upper half, so the text branch must read
  // `value` itself.
  DWORD number = (DWORD)value;
  if (strcmp(name, "_DefaultPausedMessage") == 0) {
    const char* text = (const char*)value;
    D3DFECopyText(shell.pausedMessage, text, D3DFE_PAUSED_MESSAGE_MAX + 1);
  } else if (strcmp(name, "_DefaultClearColor") == 0) {
    shell.clearColour = number;
  } else if (strcmp(name, "_DefaultWindowWidth") == 0) {
    shell.windowWidth = D3DFEClamp(number, shell.minWindowWidth, shell.maxWindowWidth);
    shell.windowSizeGiven = 1;
  } else if (strcmp(name, "_DefaultWindowHeight") == 0) {
    shell.windowHeight = D3DFEClamp(number, shell.minWindowHeight, shell.maxWindowHeight);
    shell.windowSizeGiven = 1;
  } else if (strcmp(name, "_DefaultScreenWidth") == 0) {
    shell.defaultScreenWidth = number;
    D3DFELookUpDefaultMode();
  } else if (strcmp(name, "_DefaultScreenHeight") == 0) {
    shell.defaultScreenHeight = number;
    D3DFELookUpDefaultMode();
  } else if (strcmp(name, "_DefaultScreenBPP") == 0) {
    // Any other depth leaves the earlier one in place, yet the name still counts as handled.
    if (number == 16 || number == 24 || number == 32) shell.defaultScreenDepth = number;
    D3DFELookUpDefaultMode();
  } else {
    return 0;
  }
  return 1;
}

// The selection and switches that the accumulated ProgramFlags imply.
static void D3DFEApplyProgramFlags(void) {
  // A reference, so the corrections below persist in the accumulated flags and are seen by later
  // calls.
  DWORD& flags = shell.programFlags;
  // Must precede the full-screen test below, which relies on the added bit.
  if (flags & D3DFE_PF_SECONDARY) flags |= D3DFE_PF_FULLSCREEN;
  if (flags & D3DFE_PF_ZBUFFER) shell.zBufferOn = 1;
  if (flags & D3DFE_PF_CLEAR) shell.clearFrame = 1;
  if (flags & (D3DFE_PF_FULLSCREEN | D3DFE_PF_FULLSCREEN_ONLY)) shell.fullScreen = 1;
  if (flags & D3DFE_PF_FORCE_CLEAR_ON) shell.clearFrame = 1;
  // Tested last, so forcing clearing off beats both flags that turn it on.
  if (flags & D3DFE_PF_FORCE_CLEAR_OFF) shell.clearFrame = 0;
  // Contradictory requests cancel each other; this has to happen before the secondary flag is
  // acted on.
  if ((flags & D3DFE_PF_PRIMARY_ONLY) && (flags & D3DFE_PF_FORCE_SECONDARY))
    flags &= ~(D3DFE_PF_PRIMARY_ONLY | D3DFE_PF_FORCE_SECONDARY);
  if (flags & D3DFE_PF_FORCE_SECONDARY) {
    // Set before the small-window test, so that a forced secondary driver also rules out the small
    // window.
    flags |= D3DFE_PF_FULLSCREEN_ONLY;
    shell.fullScreen = 1;
  }
  if (flags & D3DFE_PF_SMALL_WINDOW) {
    if (flags & (D3DFE_PF_FULLSCREEN | D3DFE_PF_FULLSCREEN_ONLY)) {
      flags &= ~D3DFE_PF_SMALL_WINDOW;
    } else {
      // Written directly, without the minimum and maximum applied to the window variables.
      shell.windowWidth = 320;
      shell.windowHeight = 240;
      shell.windowSizeGiven = 1;
    }
  }
  if (flags & D3DFE_PF_NO_ZCLEAR) shell.noZClear = 1;
  if (flags & D3DFE_PF_NO_TNLHAL) {
    int device = D3DFEFindDevice(shell.driverIndex, &IID_IDirect3DHALDevice);
    // Falls back to the first device when the search finds none.
    shell.deviceIndex = device == -1 ? 0 : device;
  }
}

void D3DFESetProgram(const char* name, HMENU menu, HACCEL accelerators, HICON icon, DWORD_PTR value) {
  // A variable call ends here, so its menu, accelerators and icon arguments are ignored.
  if (name && D3DFESetVariable(name, value)) return;
  if (name) D3DFECopyText(shell.caption, name, sizeof(shell.caption));
  if (menu) shell.appMenu = menu;
  if (accelerators) shell.accelerators = accelerators;
  if (icon) shell.icon = icon;
  // Bits are only added, so passing 0 keeps the flags of earlier calls.
  shell.programFlags |= (DWORD)value;
  D3DFEApplyProgramFlags();
}

// ---------------------------------------------------------------------------
// D3DFEQuery
// ---------------------------------------------------------------------------

static int D3DFESelectionValid(void) {
  // Checks against the table's capacity, which keeps indexing in bounds but does not show that the
  // entry was filled.
  return shell.driverIndex >= 0 && shell.driverIndex < D3DFE_MAX_DRIVERS;
}

static DWORD D3DFECurrentDepth(void) {
  if (!shell.fullScreen) return shell.desktopDepth;
  if (!D3DFESelectionValid() || shell.modeIndex < 0 || shell.modeIndex >= D3DFE_MAX_MODES) return 0;
  return modes[shell.modeIndex][shell.driverIndex].depth;
}

static const GUID* D3DFECurrentDeviceGuid(void) {
  if (!D3DFESelectionValid() || shell.deviceIndex < 0 || shell.deviceIndex >= D3DFE_MAX_DEVICES) return NULL;
  // Points into the device table itself, so the caller must not free it.
  return &devices[shell.deviceIndex][shell.driverIndex].caps.deviceGUID;
}

void D3DFEQuery(int number, DWORD_PTR* out) {
  if (number > 12) {
    D3DFEDebugPrint("Tarvex *WARNING* : Invalid variable name.\n");
    return;
  }
  // Like the warning path above, this leaves the caller's variable untouched.
  if (number <= 0 || !out) return;
  switch (number) {
    case D3DFE_QUERY_INSTANCE: *out = (DWORD_PTR)shell.windowClass.hInstance; break;
    case D3DFE_QUERY_PREVIOUS_INSTANCE: *out = (DWORD_PTR)shell.previousInstance; break;
    case D3DFE_QUERY_WINDOW: *out = (DWORD_PTR)shell.window; break;
    case D3DFE_QUERY_FULLSCREEN: *out = (DWORD_PTR)shell.fullScreen; break;
    case D3DFE_QUERY_FRONT_BUFFER: *out = (DWORD_PTR)shell.frontBuffer; break;
    case D3DFE_QUERY_BACK_BUFFER: *out = (DWORD_PTR)shell.backBuffer; break;
    case D3DFE_QUERY_ZBUFFER: *out = (DWORD_PTR)shell.zBuffer; break;
    case D3DFE_QUERY_DEVICE_GUID: *out = (DWORD_PTR)D3DFECurrentDeviceGuid(); break;
    case D3DFE_QUERY_DEPTH: *out = D3DFECurrentDepth(); break;
    // A window reports 2 whatever buffering is selected.
    case D3DFE_QUERY_BUFFERING: *out = shell.fullScreen ? shell.buffering : 2; break;
    case D3DFE_QUERY_FRAME_RATE: *out = shell.framesPerSecond; break;
    // Widening through the signed type keeps a negative setting intact: -1 reads back as -1.
    case D3DFE_QUERY_SETTING: *out = (DWORD_PTR)(LONG_PTR)shell.setting; break;
  }
}
