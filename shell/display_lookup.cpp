// Look-ups in the display configuration tables and the video memory queries.
#include <string.h>

#include "shell_state.h"

// Bounds-checked searches over display tables indexed by entry first and driver second, plus
// queries of free and total video memory. The device and mode searches answer -1 when nothing
// matches, whereas the Z-buffer look-ups fall back to 0. Both memory queries go through one
// wrapper around GetAvailableVidMem, and the measuring step at the end stores the free figures in
// a driver record, where the menus later read them.
static int D3DFEDriverValid(int driver) { return driver >= 0 && driver < (int)shell.driverCount; }

int D3DFEFindDevice(int driver, const GUID* guid) {
  if (!guid || !D3DFEDriverValid(driver)) return -1;
  // The T&L HAL device counts as absent under this flag, so D3DFEBestDeviceOf goes on to the plain
  // HAL device.
  if ((shell.programFlags & D3DFE_PF_NO_TNLHAL) && *guid == IID_IDirect3DTnLHalDevice) return -1;
  for (DWORD k = 0; k < deviceCount[driver]; ++k) {
    const D3DDEVICEDESC7* caps = &devices[k][driver].caps;
    if (caps->deviceGUID != *guid) continue;
    if (caps->dwDevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) D3DFEDebugPrint("Tarvex : 3D Device has T&L capabilities\n");
    return (int)k;
  }
  return -1;
}

int D3DFEFindMode(int driver, DWORD width, DWORD height, DWORD depth) {
  if (!D3DFEDriverValid(driver)) return -1;
  for (DWORD m = 0; m < modeCount[driver]; ++m) {
    const DisplayModeRecord* mode = &modes[m][driver];
    if (mode->width == width && mode->height == height && mode->depth == depth) return (int)m;
  }
  return -1;
}

// Index 0 is returned for a match at 0, for no match and for bad indices alike, so the result does
// not prove that the stencil wish was met.
int D3DFEDefaultZBufferFormat(int driver, int device, int wantStencil) {
  if (!D3DFEDriverValid(driver) || device < 0 || device >= (int)deviceCount[driver]) return 0;
  const DeviceRecord* record = &devices[device][driver];
  for (DWORD i = 0; i < record->zBufferFormatCount; ++i) {
    int hasStencil = (record->zBufferFormats[i].dwFlags & DDPF_STENCILBUFFER) != 0;
    if (hasStencil == (wantStencil != 0)) return (int)i;
  }
  return 0;
}

DWORD D3DFECountBits(DWORD mask) {
  DWORD count = 0;
  // Each pass clears the lowest set bit: 0xF0 takes four passes and gives 4, and an empty mask
  // gives 0.
  for (; mask; mask &= mask - 1) ++count;
  return count;
}

DWORD D3DFEZBufferDepth(int driver, int device, int format) {
  if (!D3DFEDriverValid(driver) || device < 0 || device >= (int)deviceCount[driver]) return 0;
  const DeviceRecord* record = &devices[device][driver];
  if (format < 0 || format >= (int)record->zBufferFormatCount) return 0;
  return record->zBufferFormats[format].dwZBufferBitDepth;
}

// ---------------------------------------------------------------------------
// Video memory
// ---------------------------------------------------------------------------

#define D3DFE_UNCHECKED_MEMORY 268435456u

static HRESULT D3DFEQueryVideoMemory(LPDIRECTDRAW7 directDraw, DWORD capsFlags, LPDWORD total, LPDWORD freeBytes) {
  if (!directDraw) return E_POINTER;
  DDSCAPS2 caps;
  memset(&caps, 0, sizeof(caps));
  caps.dwCaps = capsFlags;
  return directDraw->GetAvailableVidMem(&caps, total, freeBytes);
}

DWORD D3DFEFreeVideoMemoryInfo(LPDIRECTDRAW7 directDraw, DWORD capsFlags) {
  // With the check off, the fixed 256 MB figure is returned before directDraw is used, so even a
  // null pointer gets it.
  if (shell.programFlags & D3DFE_PF_NO_MEMORY_CHECK) return D3DFE_UNCHECKED_MEMORY;
  DWORD freeBytes = 0;
  if (FAILED(D3DFEQueryVideoMemory(directDraw, capsFlags, NULL, &freeBytes))) {
    D3DFEDebugPrint("Tarvex *WARNING* : GetAvailableVidMem() failed in D3DFEFreeVideoMemoryInfo()\n");
    return 0;
  }
  return freeBytes;
}

DWORD D3DFETotalVideoMemoryInfo(LPDIRECTDRAW7 directDraw, DWORD capsFlags) {
  if (shell.programFlags & D3DFE_PF_NO_MEMORY_CHECK) return D3DFE_UNCHECKED_MEMORY;
  DWORD total = 0;
  if (FAILED(D3DFEQueryVideoMemory(directDraw, capsFlags, &total, NULL))) {
    D3DFEDebugPrint("Tarvex *WARNING* : GetAvailableVidMem() failed in D3DFETotalVideoMemoryInfo()\n");
    return 0;
  }
  return total;
}

// Some room is kept back from each pool (32 KB); figures at or below that stay.
static DWORD D3DFEKeepBack(DWORD bytes) { return bytes > 32768 ? bytes - 32768 : bytes; }

void D3DFEMeasureFreeMemory(DriverRecord* driver, LPDIRECTDRAW7 directDraw) {
  DWORD video = D3DFEFreeVideoMemoryInfo(directDraw, DDSCAPS_PRIMARYSURFACE);
  if (video == 0) video = D3DFEFreeVideoMemoryInfo(directDraw, DDSCAPS_OFFSCREENPLAIN);
  DWORD zBuffer = D3DFEFreeVideoMemoryInfo(directDraw, DDSCAPS_ZBUFFER);
  // A Z-buffer figure of 0, which a failed query also gives, is taken to mean shared memory; the
  // copied value makes the pool test below come out true.
  if (zBuffer == 0) zBuffer = video;
  driver->freeVideoMemory = D3DFEKeepBack(video);
  driver->freeZBufferMemory = D3DFEKeepBack(zBuffer);
  // Equal figures are read as one pool: two readings of 8388608 both become 8355840 and set the
  // mark.
  driver->singleMemoryPool = driver->freeVideoMemory == driver->freeZBufferMemory;
}
