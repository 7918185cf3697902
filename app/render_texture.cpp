// The render-target texture that carries the motion-blur trail: 512 x 512
// whatever the screen size, in the deepest opaque format the device offers, with
// a Z-buffer of its own when the shell runs with one.
#include <string.h>

#include "d3dt_texture_formats.h"
#include "vantrel.h"

#define TEXTURE_DESC_FLAGS (DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT)
#define HARDWARE_TEXTURE_CAPS (DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM)
#define SOFTWARE_TEXTURE_CAPS (DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY)

// Where the device draws when the frame is done with the texture.
static void RememberScreenTarget(LPDIRECT3DDEVICE7 device) {
  device->GetRenderTarget(&demoView.screenTarget);
  memset(&demoView.screenViewport, 0, sizeof(demoView.screenViewport));
  device->GetViewport(&demoView.screenViewport);
  demoView.textureViewport = demoView.screenViewport;
  demoView.textureViewport.dwWidth = DEMO_RENDER_TEXTURE_SIZE;
  demoView.textureViewport.dwHeight = DEMO_RENDER_TEXTURE_SIZE;
}

// A hardware device draws into and samples the texture in its own memory.
static int IsHardwareDevice(LPDIRECT3DDEVICE7 device) {
  D3DDEVICEDESC7 desc;
  memset(&desc, 0, sizeof(desc));
  device->GetCaps(&desc);
  return IsEqualGUID(desc.deviceGUID, IID_IDirect3DTnLHalDevice) ||
         IsEqualGUID(desc.deviceGUID, IID_IDirect3DHALDevice);
}

static int CreateTexture(LPDIRECTDRAW7 directDraw, const DDPIXELFORMAT* format, int hardware) {
  DDSURFACEDESC2 desc;
  memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  desc.dwFlags = TEXTURE_DESC_FLAGS;
  desc.dwHeight = DEMO_RENDER_TEXTURE_SIZE;
  desc.dwWidth = DEMO_RENDER_TEXTURE_SIZE;
  desc.ddpfPixelFormat = *format;
  desc.ddsCaps.dwCaps = hardware ? HARDWARE_TEXTURE_CAPS : SOFTWARE_TEXTURE_CAPS;
  if (FAILED(directDraw->CreateSurface(&desc, &demoView.renderTexture, NULL))) {
    demoView.renderTexture = NULL;
    return 0;
  }
  return 1;
}

// The shell's Z-buffer at the texture's size; only the fields that describe a new
// surface are kept from its description.
static void CreateTextureZBuffer(LPDIRECTDRAW7 directDraw, LPDIRECTDRAWSURFACE7 shellZBuffer) {
  DDSURFACEDESC2 desc;
  memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  shellZBuffer->GetSurfaceDesc(&desc);
  desc.dwFlags &= TEXTURE_DESC_FLAGS;
  desc.dwHeight = DEMO_RENDER_TEXTURE_SIZE;
  desc.dwWidth = DEMO_RENDER_TEXTURE_SIZE;
  if (FAILED(directDraw->CreateSurface(&desc, &demoView.renderTextureZBuffer, NULL))) {
    demoView.renderTextureZBuffer = NULL;
    OutputDebugStringA("PrepareTexturesToRender: ZBuffer CreateSurface  FAILED!!\n");
    return;
  }
  if (FAILED(demoView.renderTexture->AddAttachedSurface(demoView.renderTextureZBuffer))) {
    OutputDebugStringA("PrepareTexturesToRender: ZBuffer AddAttachedSurface  FAILED!!\n");
    demoView.renderTextureZBuffer->Release();
    demoView.renderTextureZBuffer = NULL;
  }
}

void PrepareTexturesToRender(LPDIRECT3DDEVICE7 device, LPDIRECTDRAW7 directDraw) {
  RememberScreenTarget(device);
  int hardware = IsHardwareDevice(device);
  D3DTTextureListFormats(device);
  const DDPIXELFORMAT* format = D3DTTextureBestOpaqueFormat(0);
  if (!format) {
    OutputDebugStringA("PrepareTexturesToRender: no opaque texture format, running without the trail\n");
    return;
  }
  if (!CreateTexture(directDraw, format, hardware)) {
    OutputDebugStringA("PrepareTexturesToRender: CreateSurface  FAILED!!\n");
    return;
  }
  DWORD_PTR zBuffer = 0;
  D3DFEQuery(D3DFE_QUERY_ZBUFFER, &zBuffer);
  if (!zBuffer) return;
  CreateTextureZBuffer(directDraw, (LPDIRECTDRAWSURFACE7)zBuffer);
}

// The trail restarts from black whenever the texture comes back from a loss.
int RestoreRenderTexture(void) {
  if (!demoView.renderTexture || demoView.renderTexture->IsLost() != DDERR_SURFACELOST) return 0;
  demoView.renderTexture->Restore();
  if (demoView.renderTextureZBuffer && demoView.renderTextureZBuffer->IsLost() == DDERR_SURFACELOST)
    demoView.renderTextureZBuffer->Restore();
  return 1;
}

void ReleaseRenderTexture(void) {
  if (demoView.screenTarget) {
    demoView.screenTarget->Release();
    demoView.screenTarget = NULL;
  }
  if (demoView.renderTexture) {
    demoView.renderTexture->Release();
    demoView.renderTexture = NULL;
  }
  if (demoView.renderTextureZBuffer) {
    demoView.renderTextureZBuffer->Release();
    demoView.renderTextureZBuffer = NULL;
  }
}
