// Small services of the shell's spine: start values, ending the program, the
// cursor, the window rectangle and the Windows version check.
#include <string.h>

#include "shell_state.h"

void D3DFESetDefaults(void) {
  // Fields without a start value are zero, as in a fresh program image, so that a
  // second run in the same process starts like the first.
  memset(&shell, 0, sizeof(shell));
  shell.windowWidth = 640;
  shell.windowHeight = 480;
  shell.maxWindowWidth = 1024;
  shell.maxWindowHeight = 768;
  shell.minWindowWidth = 128;
  shell.minWindowHeight = 128;
  shell.suspended = 1;
  shell.ignoreSizeMessages = 1;
  shell.vsync = 1;
  shell.buffering = 2;
  shell.driverIndex = -1;
  shell.modeIndex = -1;
  shell.deviceIndex = -1;
  shell.zBufferFormatIndex = -1;
  shell.captureFrame = -1;
  shell.autoKillFrames = 20;
  shell.clearColour = 0x969696;
  shell.setting = -1;
  shell.opaqueTextureFormat = -1;
  shell.translucentTextureFormat = -1;
  D3DFECopyText(shell.caption, "Tarvex", sizeof(shell.caption));
  D3DFECopyText(shell.pausedMessage, "Loading", sizeof(shell.pausedMessage));
  cursorShown = 1;
  D3DFEResetInstantFrameRate();
}

void D3DFEQuit(void) {
  shell.suspended = 1;
  shell.ready = 0;
  KillTimer(shell.window, D3DFE_FRAME_RATE_TIMER);
  D3DFEReleaseAll();
  DestroyWindow(shell.window);
}

void D3DFEShowCursor(int show) {
  if (show && !cursorShown) {
    ShowCursor(TRUE);
    cursorShown = 1;
  } else if (!show && cursorShown) {
    ShowCursor(FALSE);
    cursorShown = 0;
  }
}

// The client area is centred on the screen, at least 38 pixels down. A client
// area wider than the screen (a command-line size is not held to the limits)
// starts at the left edge rather than at a wrapped-around offset.
void D3DFEComputeWindowRect(void) {
  shell.clientX = shell.windowWidth <= shell.screenWidth ? (shell.screenWidth - shell.windowWidth) / 2 : 0;
  shell.clientY = shell.windowHeight <= shell.screenHeight ? (shell.screenHeight - shell.windowHeight) / 2 : 0;
  if (shell.clientY < 38) shell.clientY = 38;

  RECT rect;
  rect.left = (LONG)shell.clientX;
  rect.top = (LONG)shell.clientY;
  rect.right = (LONG)(shell.clientX + shell.windowWidth - 1);
  rect.bottom = (LONG)(shell.clientY + shell.windowHeight - 1);
  AdjustWindowRect(&rect, shell.windowStyle, (shell.programFlags & D3DFE_PF_NO_MENU) ? FALSE : TRUE);

  shell.windowX = rect.left;
  shell.windowY = rect.top;
  shell.windowOuterWidth = rect.right - rect.left + 1;
  shell.windowOuterHeight = rect.bottom - rect.top + 1;
  shell.frameWidth = (DWORD)shell.windowOuterWidth - shell.windowWidth;
  shell.frameHeight = (DWORD)shell.windowOuterHeight - shell.windowHeight;
}

// Windows NT records its service pack in the low 16 bits of "CSDVersion".
static int D3DFEServicePackAtLeast(DWORD servicePack) {
  HKEY key = NULL;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Windows", 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS)
    return 0;
  DWORD value = 0;
  DWORD size = sizeof(value);
  DWORD type = 0;
  LONG result = RegQueryValueExA(key, "CSDVersion", NULL, &type, (LPBYTE)&value, &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return 0;
  return (value & 0xFFFF) >= servicePack;
}

int D3DFECheckWindowsVersion(DWORD major, DWORD minor, DWORD servicePack) {
  OSVERSIONINFOA version;
  memset(&version, 0, sizeof(version));
  version.dwOSVersionInfoSize = sizeof(version);
  if (!GetVersionExA(&version)) return 0;
  if (version.dwMajorVersion != major) return version.dwMajorVersion > major;
  if (version.dwMinorVersion != minor) return version.dwMinorVersion > minor;
  if (servicePack == 0 || version.dwPlatformId != VER_PLATFORM_WIN32_NT) return 1;
  return D3DFEServicePackAtLeast(servicePack);
}
