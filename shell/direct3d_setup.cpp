// Direct3D set-up and release: everything a frame needs (DirectDraw object, front
// and back buffer, clipper, Z-buffer, device and viewport), bracketed by the
// application's InitView and FreeView. Every object lives in ShellState and is
// released in one place, D3DFEReleaseAll.
#include <string.h>

#include "menus.h"
#include "shell_state.h"
#include "texture_load.h"

// ---------------------------------------------------------------------------
// Failure reports
// ---------------------------------------------------------------------------

static int D3DFESetupFailed(const char* line, const char* box, int showCursor) {
  // Set-up steps return this call's result directly, so the 0 below is their failure value. Steps
  // that can run after full screen has hidden the cursor, such as the Z-buffer and the device,
  // pass showCursor as 1 so that the cursor is back before the modal box opens.
  if (showCursor) D3DFEShowCursor(1);
  // The line goes straight to the debugger and not through D3DFEDebugPrint, because box may point
  // to messageText itself, as it does for a failed SetDisplayMode. Formatting anything here would
  // overwrite the text before the box shows it.
  OutputDebugStringA(line);
  D3DFEMessageBox(box, MB_ICONERROR);
  return 0;
}

// DirectDraw defines DDERR_OUTOFMEMORY as E_OUTOFMEMORY, so the two tests cover both video and
// system memory. The callers use the answer to choose a box that suggests a smaller size.
static int D3DFEIsOutOfMemory(HRESULT result) {
  return result == DDERR_OUTOFVIDEOMEMORY || result == E_OUTOFMEMORY;
}

// DirectDraw rejects a description whose dwSize is not filled in. Zeroing first keeps stack
// garbage out of the fields that the caller does not set.
static void D3DFEClearDescription(DDSURFACEDESC2* description) {
  memset(description, 0, sizeof(*description));
  description->dwSize = sizeof(*description);
}

// The render size: the display mode in full screen, the client area in a window.
static void D3DFERenderSize(DWORD* width, DWORD* height) {
  // The Z-buffer and the viewport both take their size from here. It must match the surface being
  // rendered into, because DirectDraw refuses to attach a Z-buffer of another size. In the mode
  // table the mode is the first index and the driver the second.
  if (shell.fullScreen) {
    *width = modes[shell.modeIndex][shell.driverIndex].width;
    *height = modes[shell.modeIndex][shell.driverIndex].height;
  } else {
    *width = shell.windowWidth;
    *height = shell.windowHeight;
  }
}

// The client rectangle in screen coordinates.
void D3DFEClientRectOnScreen(RECT* rect) {
  POINT origin = {0, 0};
  // GetClientRect measures from the client area's own corner, so left and top come back as 0. With
  // a 640 by 480 client area whose corner is at (100, 50) on screen, the result is left 100, top
  // 50, right 740, bottom 530.
  GetClientRect(shell.window, rect);
  ClientToScreen(shell.window, &origin);
  rect->left += origin.x;
  rect->right += origin.x;
  rect->top += origin.y;
  rect->bottom += origin.y;
}

// ---------------------------------------------------------------------------
// DirectDraw and Direct3D objects
// ---------------------------------------------------------------------------

static int D3DFECreateDirectDraw(int driver) {
  if (FAILED(DirectDrawCreateEx(&drivers[driver].guid, (LPVOID*)&shell.directDraw, IID_IDirectDraw7, NULL)) ||
      !shell.directDraw) {
    // A failed creation must leave its pointer null, here and in the steps below: D3DFEReleaseAll
    // releases whatever is not null, and it has to cope with a set-up that stopped half way.
    shell.directDraw = NULL;
    return D3DFESetupFailed("Tarvex *ERROR* : DirectDrawCreateEx() failed\n", "Failed to create DirectDraw object", 1);
  }
  // The Direct3D interface holds its own reference on the DirectDraw object, so the two pointers
  // are released separately.
  if (FAILED(shell.directDraw->QueryInterface(IID_IDirect3D7, (LPVOID*)&shell.direct3D)) || !shell.direct3D) {
    shell.direct3D = NULL;
    return D3DFESetupFailed("Tarvex *ERROR* : QueryInterface() for IDirect3D7 failed\n",
                            "Unable to get D3D7 interface from DirectDraw7\n", 1);
  }
  return 1;
}

// Changing the cooperative level can send size messages to the window while the call is still
// running. The flag is raised for just that time and lowered before the result is looked at, so a
// failure cannot leave it set.
static HRESULT D3DFESetCooperativeLevel(DWORD flags) {
  shell.ignoreSizeMessages = 1;
  HRESULT result = shell.directDraw->SetCooperativeLevel(shell.window, flags);
  shell.ignoreSizeMessages = 0;
  return result;
}

// ---------------------------------------------------------------------------
// Full screen
// ---------------------------------------------------------------------------

static int D3DFESetFullScreenMode(void) {
  // Exclusive full-screen access has to be granted before the mode is changed and before a
  // flipping chain can be created.
  if (FAILED(D3DFESetCooperativeLevel(DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)))
    return D3DFESetupFailed("Tarvex *ERROR* : SetCooperativeLevel() (EXCLUSIVE | FULLSCREEN) failed.\n",
                            "Failed to set Cooperative Level to FullScreen\nExiting program", 1);
  const DisplayModeRecord* mode = &modes[shell.modeIndex][shell.driverIndex];
  shell.ignoreSizeMessages = 1;
  // The two zeros ask for the driver's default refresh rate and no special flags.
  HRESULT result = shell.directDraw->SetDisplayMode(mode->width, mode->height, mode->depth, 0, 0);
  shell.ignoreSizeMessages = 0;
  if (FAILED(result))
    return D3DFESetupFailed("Tarvex *ERROR* : SetDisplayMode() failed\n",
                            D3DFEFormat("Unable to set display mode to %ux%ux%u\nExiting program", mode->width,
                                        mode->height, mode->depth),
                            0);
  return 1;
}

// With one buffer the device draws straight into the visible surface, which is why the primary
// surface itself asks for DDSCAPS_3DDEVICE. The back buffer pointer stays null, and
// D3DFERenderTarget falls back to the front buffer because of that.
static int D3DFECreateSingleBuffer(void) {
  DDSURFACEDESC2 description;
  D3DFEClearDescription(&description);
  // No size is given: a primary surface takes the size and depth of the current display mode, so
  // the mode must already be set.
  description.dwFlags = DDSD_CAPS;
  description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE;
  HRESULT result = shell.directDraw->CreateSurface(&description, &shell.frontBuffer, NULL);
  if (FAILED(result)) {
    shell.frontBuffer = NULL;
    return D3DFESetupFailed("Tarvex *ERROR* : CreateSurface() failed (Primary surface)\n",
                            D3DFEIsOutOfMemory(result) ? "Not enough memory to create front buffer\nPlease restart "
                                                         "the program with a lower resolution"
                                                       : "Failed to create primary surface",
                            1);
  }
  if (FAILED(shell.frontBuffer->GetSurfaceDesc(&description)))
    return D3DFESetupFailed("Tarvex *ERROR* : GetSurfaceDesc() failed (Primary surface).\n",
                            "Unable to get front buffer surface description\nExiting program", 1);
  return 1;
}

static int D3DFECreateFlippingChain(void) {
  DDSURFACEDESC2 description;
  D3DFEClearDescription(&description);
  description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  // The setting counts the front buffer, DirectDraw's field does not: buffering 2 gives one back
  // buffer and buffering 3 gives two. It must be at least 2 here; the caller sends 1 to
  // D3DFECreateSingleBuffer.
  description.dwBackBufferCount = shell.buffering - 1;
  description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
  HRESULT result = shell.directDraw->CreateSurface(&description, &shell.frontBuffer, NULL);
  if (FAILED(result)) {
    shell.frontBuffer = NULL;
    return D3DFESetupFailed("Tarvex *ERROR* : CreateSurface() failed (Primary surface).\n",
                            D3DFEIsOutOfMemory(result) ? "Not enough memory to create surfaces\nPlease restart the "
                                                         "program with a lower resolution or with a lower Buffering "
                                                         "mode"
                                                       : "Failed to create surface",
                            1);
  }
  DDSCAPS2 caps;
  memset(&caps, 0, sizeof(caps));
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  // The back buffers were created together with the primary surface, so the first one is looked up
  // and not created. The lookup adds a reference, which D3DFEReleaseSurfaces gives back.
  if (FAILED(shell.frontBuffer->GetAttachedSurface(&caps, &shell.backBuffer)) || !shell.backBuffer) {
    shell.backBuffer = NULL;
    return D3DFESetupFailed("Tarvex *ERROR* : GetAttachedSurface() failed (Primary surface) \n",
                            "Unable to retrieve variable to back buffer", 1);
  }
  if (FAILED(shell.backBuffer->GetSurfaceDesc(&description)))
    return D3DFESetupFailed("Tarvex *ERROR* : GetSurfaceDesc() failed (Back buffer).\n",
                            "Unable to get back buffer surface description", 1);
  return 1;
}

static int D3DFESetUpFullScreen(void) {
  if (!D3DFESetFullScreenMode()) return 0;
  int ok = shell.buffering == 1 ? D3DFECreateSingleBuffer() : D3DFECreateFlippingChain();
  if (!ok) return 0;
  // The cursor is hidden last, once the mode and the surfaces exist.
  D3DFEShowCursor(0);
  return 1;
}

// ---------------------------------------------------------------------------
// Window
// ---------------------------------------------------------------------------

static int D3DFECreateWindowSurfaces(void) {
  DDSURFACEDESC2 description;
  D3DFEClearDescription(&description);
  description.dwFlags = DDSD_CAPS;
  // In a window the primary surface is the whole desktop, shared with other programs. It cannot be
  // flipped and is not rendered into, so it asks for neither DDSCAPS_FLIP nor DDSCAPS_3DDEVICE.
  description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  HRESULT result = shell.directDraw->CreateSurface(&description, &shell.frontBuffer, NULL);
  if (FAILED(result)) {
    shell.frontBuffer = NULL;
    return D3DFESetupFailed("Tarvex *ERROR* : CreateSurface() failed (Primary surface).\n",
                            D3DFEIsOutOfMemory(result) ? "Not enough memory to create primary surface\nPlease restart "
                                                         "the program with a lower window size"
                                                       : "Failed to create primary surface for Window mode\nExiting "
                                                         "program",
                            0);
  }
  // The description is reused, so it is cleared again to keep the primary surface's request out of
  // the back buffer's.
  D3DFEClearDescription(&description);
  description.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  description.dwHeight = shell.windowHeight;
  description.dwWidth = shell.windowWidth;
  // This is a separate surface the size of the client area, and the device renders into it. A
  // finished picture has to be copied to the front buffer, since the two do not form a flipping
  // chain.
  description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
  result = shell.directDraw->CreateSurface(&description, &shell.backBuffer, NULL);
  if (FAILED(result)) {
    shell.backBuffer = NULL;
    return D3DFESetupFailed("Tarvex *ERROR* : CreateSurface() failed (Back buffer).\n",
                            D3DFEIsOutOfMemory(result) ? "Not enough memory to create back buffer\nPlease restart the "
                                                         "program with a lower window size"
                                                       : "Failed to create back buffer in Window mode\nExiting "
                                                         "program",
                            0);
  }
  return 1;
}

static int D3DFECreateClipper(void) {
  if (FAILED(shell.directDraw->CreateClipper(0, &shell.clipper, NULL)) || !shell.clipper) {
    shell.clipper = NULL;
    return D3DFESetupFailed("Tarvex *ERROR* : CreateClipper() failed.\n", "Failed to create Clipper\nExiting program",
                            0);
  }
  // Tied to the window handle, the clipper follows the window's visible region, so copies to the
  // desktop surface stay off other windows that cover it.
  if (FAILED(shell.clipper->SetHWnd(0, shell.window)))
    return D3DFESetupFailed("Tarvex *ERROR* : SetHWnd() failed.\n",
                            "Failed to set window handle for clipping\nExiting program", 0);
  shell.frontBuffer->SetClipper(shell.clipper);
  return 1;
}

static int D3DFESetUpWindow(void) {
  if (FAILED(D3DFESetCooperativeLevel(DDSCL_NORMAL)))
    return D3DFESetupFailed("Tarvex *ERROR* : SetCooperativeLevel() (NORMAL) failed.\n",
                            "Unable to set Cooperative Level to Normal for Window mode\nExiting program", 0);
  // Moving the window sends size messages before SetWindowPos returns, so the flag is raised here
  // as well. The window gets its outer size, borders included, while the back buffer uses the
  // client size.
  shell.ignoreSizeMessages = 1;
  SetWindowPos(shell.window, NULL, shell.windowX, shell.windowY, shell.windowOuterWidth, shell.windowOuterHeight,
               SWP_NOZORDER | SWP_SHOWWINDOW);
  shell.ignoreSizeMessages = 0;
  // The clipper is attached to the front buffer, so the surfaces must exist first. The short
  // circuit skips the clipper when they do not.
  if (!D3DFECreateWindowSurfaces() || !D3DFECreateClipper()) return 0;
  D3DFEShowCursor(1);
  return 1;
}

// ---------------------------------------------------------------------------
// Z-buffer, device, viewport
// ---------------------------------------------------------------------------

// The surface the device renders into.
static LPDIRECTDRAWSURFACE7 D3DFERenderTarget(void) { return shell.backBuffer ? shell.backBuffer : shell.frontBuffer; }

static int D3DFECreateZBuffer(void) {
  const DeviceRecord* device = &devices[shell.deviceIndex][shell.driverIndex];
  DDSURFACEDESC2 description;
  D3DFEClearDescription(&description);
  description.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  D3DFERenderSize(&description.dwWidth, &description.dwHeight);
  if (shell.zBufferFormatIndex >= 0 && shell.zBufferFormatIndex < D3DFE_MAX_ZBUFFER_FORMATS)
    description.ddpfPixelFormat = device->zBufferFormats[shell.zBufferFormatIndex];
  // The Z-buffer must lie in memory the device can reach: a hardware device needs it in video
  // memory, a software one in system memory.
  description.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | (device->hardware ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
  HRESULT result = shell.directDraw->CreateSurface(&description, &shell.zBuffer, NULL);
  if (FAILED(result)) {
    shell.zBuffer = NULL;
    if (D3DFEIsOutOfMemory(result))
      return D3DFESetupFailed("Tarvex *ERROR* : Not enough memory to create Z-Buffer.\n",
                              "Not enough memory to create Z-Buffer surface\nExiting program", 1);
    return D3DFESetupFailed("Tarvex *ERROR* : CreateSurface() failed (Z-Buffer).\n",
                            "Failed to create Z-Buffer\nExiting program", 1);
  }
  // The Z-buffer belongs to the surface being rendered into, which is the front buffer when there
  // is no back buffer. D3DFEReleaseZBuffer has to detach it from that same surface.
  if (FAILED(D3DFERenderTarget()->AddAttachedSurface(shell.zBuffer))) {
    if (shell.backBuffer)
      return D3DFESetupFailed("Tarvex *ERROR* : AddAttachedSurface() failed (Z-Buffer to Back buffer).\n",
                              "Failed to attach Z-Buffer to back buffer\nExiting program", 1);
    return D3DFESetupFailed("Tarvex *ERROR* : AddAttachedSurface() failed (Z-Buffer to Primary surface).\n",
                            "Failed to attach Z-Buffer to primary buffer\nExiting program", 1);
  }
  return 1;
}

// The device picks up the Z-buffer attached to its render target at the moment it is created, so
// D3DFECreateZBuffer has to run before this.
static int D3DFECreateDevice(void) {
  const GUID& guid = devices[shell.deviceIndex][shell.driverIndex].caps.deviceGUID;
  if (FAILED(shell.direct3D->CreateDevice(guid, D3DFERenderTarget(), &shell.device)) || !shell.device) {
    shell.device = NULL;
    if (shell.backBuffer)
      return D3DFESetupFailed("Tarvex *ERROR* : CreateDevice() failed (D3D Device to Back buffer).\n",
                              "Unable to create D3D device 3\nExiting program", 1);
    return D3DFESetupFailed("Tarvex *ERROR* : CreateDevice() failed (D3D Device to primary surface) .\n",
                            "Unable to create D3D device 3\nExiting program", 1);
  }
  // The viewport starts at (0, 0) because of the memset, covers the whole render size and uses the
  // full depth range from 0 to 1.
  D3DVIEWPORT7 viewport;
  memset(&viewport, 0, sizeof(viewport));
  D3DFERenderSize(&viewport.dwWidth, &viewport.dwHeight);
  viewport.dvMinZ = 0.0f;
  viewport.dvMaxZ = 1.0f;
  if (FAILED(shell.device->SetViewport(&viewport)))
    return D3DFESetupFailed("Tarvex *ERROR* : SetViewport() failed.\n", "Failed to set viewport\nExiting program", 1);
  return 1;
}

static int D3DFEInitView(void) {
  DWORD width = 0, height = 0;
  D3DFERenderSize(&width, &height);
  if (D3DFECallInitView(shell.directDraw, shell.direct3D, shell.device, width, height)) return 1;
  // With this flag set the failure is still returned, but nothing is logged or shown here.
  if (shell.programFlags & D3DFE_PF_QUIET_FAILURES) return 0;
  return D3DFESetupFailed("Tarvex *ERROR* : InitView() failed.\n",
                          "The InitView() function has failed\nExiting program", 1);
}

// Full screen keeps the cursor inside the client area; a window lets it go.
static void D3DFEConfineCursor(void) {
  if (!shell.fullScreen) {
    // The clip rectangle is a system-wide setting that outlives a mode switch, so a window has to
    // lift what an earlier full-screen run may have set.
    ClipCursor(NULL);
    return;
  }
  RECT rect;
  D3DFEClientRectOnScreen(&rect);
  ClipCursor(&rect);
}

// ---------------------------------------------------------------------------
// D3DFEInitialiseDirect3D
// ---------------------------------------------------------------------------

static int D3DFEBuildEverything(int driver) {
  if (!D3DFECreateDirectDraw(driver)) return 0;
  // Free memory is measured before the surfaces are created, so the figure does not yet have this
  // set-up's own buffers taken out of it.
  D3DFEMeasureFreeMemory(&drivers[driver], shell.directDraw);
  D3DFEBuildMenus();
  if (!(shell.fullScreen ? D3DFESetUpFullScreen() : D3DFESetUpWindow())) return 0;
  // The order is fixed: the surfaces come first, then the Z-buffer attached to them, then the
  // device that uses both, and the application's InitView last, when it can use them all.
  if (shell.zBufferOn && !D3DFECreateZBuffer()) return 0;
  return D3DFECreateDevice() && D3DFEInitView();
}

int D3DFEInitialiseDirect3D(int driver, BOOL fullScreen, int mode, BOOL zBufferOn, DWORD buffering, int device,
                            int zBufferFormat) {
  OutputDebugStringA("*******************************\n");
  OutputDebugStringA("** Tarvex Initialising D3D **\n");
  OutputDebugStringA("*******************************\n");
  // The helpers take no settings as arguments but read them from shell, so all of them are stored
  // before anything is built.
  shell.driverIndex = driver;
  shell.fullScreen = fullScreen;
  shell.modeIndex = mode;
  shell.zBufferOn = zBufferOn;
  shell.buffering = buffering;
  shell.deviceIndex = device;
  shell.zBufferFormatIndex = zBufferFormat;
  shell.suspended = 1;
  shell.ready = 0;
  // On failure the objects made so far stay in shell, with suspended at 1 and ready at 0. Nothing
  // is released here; that is the work of D3DFEReleaseAll.
  if (!D3DFEBuildEverything(driver)) return 0;

  D3DFEConfineCursor();
  // This is set only after InitView has succeeded, so D3DFEReleaseAll calls FreeView only for a
  // view that was really set up.
  shell.viewInitialised = 1;
  D3DFEUpdateMenus();
  shell.suspended = 0;
  shell.displayChanged = 0;
  shell.ready = 1;
  return 1;
}

// ---------------------------------------------------------------------------
// D3DFEReleaseTextures, D3DFEReleaseAll
// ---------------------------------------------------------------------------

// The texture table is emptied and the format choice forgotten, so the next load
// lists the formats of whatever device comes next.
void D3DFEReleaseTextures(void) {
  // The device holds a reference to the texture set on stage 0. Unsetting it lets the Release
  // below free that surface.
  if (shell.device) shell.device->SetTexture(0, NULL);
  for (DWORD i = 0; i < shell.textureCount && i < D3DFE_MAX_TEXTURES; ++i) {
    if (!textureTable[i]) continue;
    textureTable[i]->Release();
    textureTable[i] = NULL;
  }
  shell.textureCount = 0;
  shell.textureFormatCount = 0;
  shell.opaqueTextureFormat = -1;
  shell.translucentTextureFormat = -1;
}

static void D3DFEReleaseZBuffer(void) {
  // The back buffer is still there at this point, so this finds the surface the Z-buffer was
  // attached to. A failed detach is logged, and our own reference is dropped all the same.
  LPDIRECTDRAWSURFACE7 target = D3DFERenderTarget();
  if (target && FAILED(target->DeleteAttachedSurface(0, shell.zBuffer))) {
    if (shell.backBuffer)
      OutputDebugStringA(
          "Tarvex *WARNING* : Failed to delete Z-Buffer surface from back buffer in D3DFEReleaseAll()\n");
    else
      OutputDebugStringA(
          "Tarvex *WARNING* : Failed to delete Z-Buffer surface from primary surface in D3DFEReleaseAll()\n");
  }
  shell.zBuffer->Release();
  shell.zBuffer = NULL;
}

// Surfaces go in the reverse order of their creation: the Z-buffer needs its target to detach
// from, and the clipper its front buffer.
static void D3DFEReleaseSurfaces(void) {
  if (shell.zBuffer) D3DFEReleaseZBuffer();
  if (shell.clipper) {
    if (shell.frontBuffer) shell.frontBuffer->SetClipper(NULL);
    shell.clipper->Release();
    shell.clipper = NULL;
  }
  if (shell.backBuffer) {
    shell.backBuffer->Release();
    shell.backBuffer = NULL;
  }
  if (shell.frontBuffer) {
    shell.frontBuffer->Release();
    shell.frontBuffer = NULL;
  }
}

// Each pointer is tested and then cleared, so this also cleans up after a set-up that stopped part
// of the way.
void D3DFEReleaseAll(void) {
  shell.ready = 0;
  D3DFEReleaseTextures();
  // FreeView runs while the device and the surfaces still exist, so the application can release
  // what it built on them.
  if (shell.viewInitialised) {
    D3DFECallFreeView();
    shell.viewInitialised = 0;
  }
  if (shell.device) {
    shell.device->Release();
    shell.device = NULL;
  }
  D3DFEReleaseSurfaces();
  // Exclusive mode is given up while the DirectDraw object still exists, since the call goes
  // through it.
  if (shell.directDraw) shell.directDraw->SetCooperativeLevel(shell.window, DDSCL_NORMAL);
  if (shell.direct3D) {
    shell.direct3D->Release();
    shell.direct3D = NULL;
  }
  if (shell.directDraw) {
    shell.directDraw->Release();
    shell.directDraw = NULL;
  }
  D3DFEReleaseMenus();
}
