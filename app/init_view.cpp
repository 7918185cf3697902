// What the demonstration makes for each device, and releases before the device
// goes: the overlay's textures, the four pictures, the render texture, the
// device states all drawing relies on, and a vertex buffer per model part.
#include <string.h>

#include "print3d.h"
#include "vantrel.h"

// Loading failures leave the cell null, drawn as no texture.
static void LoadTextures(void) {
  D3DFELoadTexture("BMP_FLASH", 0, &demoView.flashTexture);
  D3DFELoadTexture("BMP_WING", 1, &demoView.wingTexture);
  D3DFELoadTexture("BMP_REFLECT", 0, &demoView.reflectTexture);
  D3DFELoadTexture("BMP_BACK", 0, &demoView.backTexture);
}

// Every draw shows texture x vertex colour, in colour and in alpha; the frame
// changes only the filters, the blend and the depth compare.
static void SetDeviceStates(LPDIRECT3DDEVICE7 device) {
  device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, FALSE);
  device->SetRenderState(D3DRENDERSTATE_DITHERENABLE, TRUE);
  device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRENDERSTATE_CLIPPING, FALSE);
  device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
  device->SetRenderState(D3DRENDERSTATE_EXTENTS, FALSE);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_POINT);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

// The model keeps its place, heading and timer across devices; only the frame
// count starts again, which restarts the trail from black and the wing and leg
// phases from rest.
int InitView(LPDIRECTDRAW7 directDraw, LPDIRECT3D7 direct3D, LPDIRECT3DDEVICE7 device, DWORD width,
             DWORD height) {
  D3DTPrint3DSetTextures(device, directDraw, width, height);
  memset(&demoView, 0, sizeof(demoView));
  demoView.viewportHeight = (int)height;
  demo.viewFrame = 0;
  demoView.viewportWidth = (int)width;
  LoadTextures();
  PrepareTexturesToRender(device, directDraw);
  SetDeviceStates(device);
  for (int n = 0; n < MODEL_PART_COUNT; ++n) CreatePartBuffers(direct3D, &sceneParts[n], n);
  return 1;
}

// The four pictures are the shell's and go with its texture table.
void FreeView(void) {
  D3DTPrint3DReleaseTextures();
  ReleasePartBuffers();
  ReleaseRenderTexture();
}
