// The display configuration, enumerated once at start: every DirectDraw driver
// with its capabilities and memory, its display modes of 16 bits per pixel or
// more, its Direct3D devices and each device's Z-buffer formats.
//
// The enumeration callbacks take the row they fill from ShellState's driverIndex
// and deviceIndex: they run synchronously inside the enumeration calls.
#include <string.h>

#include "shell_state.h"

// ---------------------------------------------------------------------------
// Callbacks
// ---------------------------------------------------------------------------

static void D3DFEFillDriverRow(DriverRecord* row, GUID* guid, const char* description, const char* name,
                               const DDCAPS* halCaps) {
  // A null guid is how DirectDraw reports the primary display driver. Otherwise guidPointer points
  // at the row's own copy, because the callback's guid need not outlive the call; a row copied
  // elsewhere would still point into the original.
  if (guid) {
    row->guid = *guid;
    row->guidPointer = &row->guid;
  } else {
    row->guidPointer = NULL;
  }
  D3DFECopyText(row->name, name, sizeof(row->name));
  D3DFECopyText(row->description, description, sizeof(row->description));
  row->halCaps = *halCaps;
  // DDCAPS2_CANRENDERWINDOWED is accepted for the primary driver alone, so a row that has a guid
  // gets 0 whatever its capabilities say.
  row->canRenderWindowed = (halCaps->dwCaps2 & DDCAPS2_CANRENDERWINDOWED) && !guid;
}

static BOOL WINAPI D3DFEDriverCallback(GUID* guid, LPSTR description, LPSTR name, LPVOID context, HMONITOR monitor) {
  if (shell.driverCount >= D3DFE_MAX_DRIVERS) {
    D3DFEDebugPrint("Tarvex *WARNING* : Reached maximum number of DirectDraw drivers.\n\n");
    return DDENUMRET_CANCEL;
  }
  LPDIRECTDRAW7 directDraw = NULL;
  // A driver that cannot supply DirectDraw 7 or its capabilities is skipped, and the enumeration
  // goes on. The object made here serves the query alone and is released before the callback
  // returns.
  if (FAILED(DirectDrawCreateEx(guid, (LPVOID*)&directDraw, IID_IDirectDraw7, NULL)) || !directDraw)
    return DDENUMRET_OK;
  DDCAPS halCaps, helCaps;
  memset(&halCaps, 0, sizeof(halCaps));
  memset(&helCaps, 0, sizeof(helCaps));
  halCaps.dwSize = sizeof(halCaps);
  helCaps.dwSize = sizeof(helCaps);
  if (FAILED(directDraw->GetCaps(&halCaps, &helCaps))) {
    directDraw->Release();
    return DDENUMRET_OK;
  }
  D3DFEFillDriverRow(&drivers[shell.driverCount], guid, description, name, &halCaps);
  // The count goes up after the row is complete, so a skipped driver leaves no gap in the table.
  shell.driverCount++;
  directDraw->Release();
  return DDENUMRET_OK;
}

static HRESULT WINAPI D3DFEModeCallback(LPDDSURFACEDESC2 description, LPVOID context) {
  int d = shell.driverIndex;
  // The table has room for D3DFE_MAX_MODES modes per driver. When it is full the enumeration is
  // stopped, and the modes found so far are kept.
  if (modeCount[d] >= D3DFE_MAX_MODES) {
    D3DFEDebugPrint("Tarvex *WARNING* : Reached maximum number of display modes.\n\n");
    return DDENUMRET_CANCEL;
  }
  if (!description || description->ddpfPixelFormat.dwRGBBitCount < 16) return DDENUMRET_OK;
  DisplayModeRecord* row = &modes[modeCount[d]][d];
  row->width = description->dwWidth;
  row->height = description->dwHeight;
  row->depth = description->ddpfPixelFormat.dwRGBBitCount;
  row->selectable = 0;
  modeCount[d]++;
  return DDENUMRET_OK;
}

static HRESULT WINAPI D3DFEDeviceCallback(LPSTR description, LPSTR name, LPD3DDEVICEDESC7 caps, LPVOID context) {
  int d = shell.driverIndex;
  if (deviceCount[d] >= D3DFE_MAX_DEVICES) {
    D3DFEDebugPrint("Tarvex *WARNING* : Reached maximum number of D3D drivers.\n\n");
    return D3DENUMRET_CANCEL;
  }
  // The null device draws nothing, so it is not offered as a choice.
  if (!caps || caps->deviceGUID == IID_IDirect3DNullDevice) return D3DENUMRET_OK;
  DeviceRecord* row = &devices[deviceCount[d]][d];
  D3DFECopyText(row->description, description, sizeof(row->description));
  D3DFECopyText(row->name, name, sizeof(row->name));
  row->caps = *caps;
  row->hardware = caps->deviceGUID == IID_IDirect3DHALDevice || caps->deviceGUID == IID_IDirect3DTnLHalDevice;
  // "T&L" would show as an accelerator mark in the Devices menu.
  if (caps->deviceGUID == IID_IDirect3DTnLHalDevice) {
    // The first ampersand becomes an n, so "T&L" reads "TnL". The copy in the row is changed, not
    // the string Direct3D passed in.
    char* ampersand = strchr(row->name, '&');
    if (ampersand) *ampersand = 'n';
  }
  deviceCount[d]++;
  return D3DENUMRET_OK;
}

static HRESULT WINAPI D3DFEZBufferCallback(LPDDPIXELFORMAT format, LPVOID context) {
  DeviceRecord* device = &devices[shell.deviceIndex][shell.driverIndex];
  if (device->zBufferFormatCount >= D3DFE_MAX_ZBUFFER_FORMATS) {
    D3DFEDebugPrint("Tarvex *WARNING* : Reached maximum number of ZBuffer formats.\n\n");
    return D3DENUMRET_CANCEL;
  }
  if (!format) return D3DENUMRET_CANCEL;
  // The bit depth field shares its storage with other pixel format fields and means Z-buffer depth
  // only when DDPF_ZBUFFER is set, so other formats are left out before the sort reads it.
  if (format->dwFlags & DDPF_ZBUFFER) device->zBufferFormats[device->zBufferFormatCount++] = *format;
  return D3DENUMRET_OK;
}

// ---------------------------------------------------------------------------
// Sorting (bubble sorts that keep equal keys in enumeration order)
// ---------------------------------------------------------------------------

static DWORD D3DFEModeKey(const DisplayModeRecord* mode) { return mode->width + mode->height + 1000 * mode->depth; }

// Largest key first. The factor of 1000 puts depth ahead of size for ordinary modes: 640x480x32
// gives 1120 + 32000 = 33120 and comes before 1024x768x16 with 1792 + 16000 = 17792, which comes
// before 640x480x16 with 17120.
static void D3DFESortModes(int d) {
  // The bounds are written with + 1 on the left because the counts are unsigned: with no modes,
  // modeCount[d] - 1 would wrap round to a huge number.
  for (DWORD pass = 0; pass + 1 < modeCount[d]; ++pass)
    for (DWORD i = 0; i + 1 < modeCount[d] - pass; ++i)
      if (D3DFEModeKey(&modes[i][d]) < D3DFEModeKey(&modes[i + 1][d])) {
        DisplayModeRecord swap = modes[i][d];
        modes[i][d] = modes[i + 1][d];
        modes[i + 1][d] = swap;
      }
}

// Depth decides and stencil bits break ties: 16 bits without stencil gives 1600, 32 bits without
// gives 3200 and 32 bits with 8 stencil bits gives 3208. The sort below puts the smallest key
// first.
static DWORD D3DFEZBufferKey(const DDPIXELFORMAT* format) {
  return 100 * format->dwZBufferBitDepth + format->dwStencilBitDepth;
}

static void D3DFESortZBufferFormats(DeviceRecord* device) {
  DWORD count = device->zBufferFormatCount;
  for (DWORD pass = 0; pass + 1 < count; ++pass)
    for (DWORD i = 0; i + 1 < count - pass; ++i)
      if (D3DFEZBufferKey(&device->zBufferFormats[i]) > D3DFEZBufferKey(&device->zBufferFormats[i + 1])) {
        DDPIXELFORMAT swap = device->zBufferFormats[i];
        device->zBufferFormats[i] = device->zBufferFormats[i + 1];
        device->zBufferFormats[i + 1] = swap;
      }
}

// ---------------------------------------------------------------------------
// One driver
// ---------------------------------------------------------------------------

static void D3DFEReleaseObjects(LPDIRECT3D7 direct3D, LPDIRECTDRAW7 directDraw) {
  if (direct3D) direct3D->Release();
  if (directDraw) directDraw->Release();
}

// A driver that reports nothing for primary surfaces is asked again about plain off-screen ones.
// Driver 0 then gets the desktop added, worked out in bytes: 1024 by 768 at 16 bits adds 1572864.
static void D3DFEMeasureTotalMemory(int d, LPDIRECTDRAW7 directDraw) {
  DWORD total = D3DFETotalVideoMemoryInfo(directDraw, DDSCAPS_PRIMARYSURFACE);
  if (total == 0) total = D3DFETotalVideoMemoryInfo(directDraw, DDSCAPS_OFFSCREENPLAIN);
  // The desktop surface of the primary display counts as video memory too.
  if (d == 0) total += shell.desktopDepth * shell.screenHeight * shell.screenWidth / 8;
  drivers[d].totalVideoMemory = total;
}

// The result is an index into the sorted table, so the modes must be sorted first. Without a
// 640x480x16 mode it is 0, the mode with the largest key; if several match, the last one wins.
static int D3DFEDefaultModeOf(int d) {
  int found = 0;
  for (DWORD m = 0; m < modeCount[d]; ++m)
    if (modes[m][d].width == 640 && modes[m][d].height == 480 && modes[m][d].depth == 16) found = (int)m;
  return found;
}

static int D3DFEEnumerateModes(int d, LPDIRECTDRAW7 directDraw) {
  // D3DFEModeCallback reads the driver from here. D3DFEDeviceCallback relies on the same value, so
  // D3DFEEnumerateModes has to run before D3DFEEnumerateDevices.
  shell.driverIndex = d;
  if (FAILED(directDraw->EnumDisplayModes(0, NULL, NULL, D3DFEModeCallback))) {
    D3DFEDebugPrint("Tarvex *ERROR* : EnumDisplayModes() failed.\n");
    return 0;
  }
  if (modeCount[d] == 0) {
    D3DFEDebugPrint("Tarvex *ERROR* : No display modes were found for that DirectDraw device\n");
    return 0;
  }
  D3DFESortModes(d);
  return 1;
}

static int D3DFEEnumerateDevices(int d, LPDIRECT3D7 direct3D) {
  if (FAILED(direct3D->EnumDevices(D3DFEDeviceCallback, NULL))) {
    D3DFEDebugPrint("Tarvex *ERROR* : EnumDevices() failed.\n");
    return 0;
  }
  if (deviceCount[d] == 0) {
    D3DFEDebugPrint("Tarvex *ERROR* : No Direct3D driver was found\n");
    return 0;
  }
  return 1;
}

static int D3DFEEnumerateZBufferFormats(int d, LPDIRECT3D7 direct3D) {
  for (DWORD k = 0; k < deviceCount[d]; ++k) {
    DeviceRecord* device = &devices[k][d];
    device->zBufferFormatCount = 0;
    // D3DFEZBufferCallback finds its device through these two indices, so both are set before the
    // call. They keep their last values afterwards.
    shell.driverIndex = d;
    shell.deviceIndex = (int)k;
    if (FAILED(direct3D->EnumZBufferFormats(device->caps.deviceGUID, D3DFEZBufferCallback, NULL))) {
      D3DFEDebugPrint("Tarvex *ERROR* : No ZBuffer format was found\n");
      return 0;
    }
    D3DFESortZBufferFormats(device);
  }
  return 1;
}

static int D3DFEConfigureDriver(int d) {
  LPDIRECTDRAW7 directDraw = NULL;
  if (FAILED(DirectDrawCreateEx(&drivers[d].guid, (LPVOID*)&directDraw, IID_IDirectDraw7, NULL)) || !directDraw) {
    D3DFEShowCursor(1);
    D3DFEDebugPrint("Tarvex *ERROR* : DirectDrawCreateEx() failed.\n");
    D3DFEMessageBox("DirectX 7.0 is not installed\nExiting program", MB_ICONERROR);
    return 0;
  }
  D3DFEMeasureFreeMemory(&drivers[d], directDraw);
  if (!D3DFEEnumerateModes(d, directDraw)) {
    D3DFEReleaseObjects(NULL, directDraw);
    return 0;
  }
  D3DFEMeasureTotalMemory(d, directDraw);
  defaultMode[d] = D3DFEDefaultModeOf(d);

  LPDIRECT3D7 direct3D = NULL;
  if (FAILED(directDraw->QueryInterface(IID_IDirect3D7, (LPVOID*)&direct3D)) || !direct3D) {
    D3DFEDebugPrint("Tarvex *ERROR* : QueryInterface() failed (for IDirect3D7).\n");
    D3DFEReleaseObjects(NULL, directDraw);
    return 0;
  }
  // Z-buffer formats are listed per device, so the devices must be known first. Both temporary
  // objects are released whether or not this succeeds; what remains is the data in the tables.
  int ok = D3DFEEnumerateDevices(d, direct3D) && D3DFEEnumerateZBufferFormats(d, direct3D);
  D3DFEReleaseObjects(direct3D, directDraw);
  return ok;
}

// ---------------------------------------------------------------------------
// D3DFEGetDirectDrawConfig
// ---------------------------------------------------------------------------

int D3DFEGetDirectDrawConfig(void) {
  // The rows are cleared before the enumeration, because the callback fills them during the call
  // and uses driverCount as the next free row.
  memset(drivers, 0, sizeof(drivers));
  shell.driverCount = 0;
  if (FAILED(DirectDrawEnumerateExA(D3DFEDriverCallback, NULL,
                                    DDENUM_ATTACHEDSECONDARYDEVICES | DDENUM_NONDISPLAYDEVICES))) {
    D3DFEDebugPrint("Tarvex *ERROR* : DirectDrawEnumerateEx() failed.\n");
    return 0;
  }
  if (shell.driverCount == 0) {
    D3DFEDebugPrint("Tarvex *ERROR* : No DirectDraw driver was found.\n");
    return 0;
  }
  memset(modes, 0, sizeof(modes));
  memset(modeCount, 0, sizeof(modeCount));
  memset(devices, 0, sizeof(devices));
  memset(deviceCount, 0, sizeof(deviceCount));
  // A driver that was found starts at -1, meaning no default mode chosen yet, until
  // D3DFEConfigureDriver sets it. Unused rows get 0.
  for (int d = 0; d < D3DFE_MAX_DRIVERS; ++d) defaultMode[d] = (DWORD)d < shell.driverCount ? -1 : 0;

  // One driver that cannot be configured fails the whole call, even if earlier ones succeeded.
  for (int d = 0; d < (int)shell.driverCount; ++d)
    if (!D3DFEConfigureDriver(d)) return 0;
  return 1;
}
