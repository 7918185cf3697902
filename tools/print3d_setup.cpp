// Print3D set-up and release around each device lifetime: the device's
// capabilities, the vertex memory, the five textures and the fixed index list.
#include <cstdlib>
#include <cstring>

#include "print3d.h"
#include "print3d_data.h"
#include "print3d_state.h"

Print3DState print3d;

static int Print3DIsHardware(const D3DDEVICEDESC7* desc) {
  return desc->deviceGUID == IID_IDirect3DTnLHalDevice || desc->deviceGUID == IID_IDirect3DHALDevice;
}

static int Print3DUploadImages() {
  for (int panel = 1; panel <= 4; panel++) {
    if (!UpLoad4444(panel, D3DTPrint3DPanelImages[panel - 1], 16, 0)) {
      return 0;
    }
  }
  return UpLoad4444(PRINT3D_FONT_TEXTURE, D3DTPrint3DFontImage, 256, 1);
}

// Quad q is drawn from vertices 4q..4q+3 (top-left, top-right, bottom-left,
// bottom-right) as the triangles (0, 1, 3) and (3, 2, 0).
static void Print3DFillIndices() {
  for (int quad = 0; quad < PRINT3D_MAX_CHARACTERS; quad++) {
    WORD first = (WORD)(4 * quad);
    WORD* index = &print3d.indices[6 * quad];
    index[0] = first;
    index[1] = (WORD)(first + 1);
    index[2] = (WORD)(first + 3);
    index[3] = (WORD)(first + 3);
    index[4] = (WORD)(first + 2);
    index[5] = first;
  }
}

int D3DTPrint3DSetTextures(LPDIRECT3DDEVICE7 device, LPDIRECTDRAW7 directDraw, DWORD width, DWORD height) {
  // Resources of an earlier device go first, so that they never outlive it.
  if (!print3d.released) {
    D3DTPrint3DReleaseTextures();
  }
  print3d.device = device;
  print3d.directDraw = directDraw;
  print3d.scaleX = (float)width * 0.0015625f;
  print3d.scaleY = (float)height * 0.0020833334f;
  print3d.ready = 0;
  if (!device || !directDraw) {
    OutputDebugStringA("\nD3DTPrint3DSetTextures: No device.\n");
    return 0;
  }

  D3DDEVICEDESC7 desc;
  memset(&desc, 0, sizeof(desc));
  device->GetCaps(&desc);
  print3d.hardwareDevice = Print3DIsHardware(&desc);
  print3d.released = 0;

  print3d.vertices = (TLVertex*)malloc(sizeof(TLVertex) * 4 * PRINT3D_MAX_CHARACTERS);
  if (!print3d.vertices) {
    OutputDebugStringA("\nDTPrint3DInit: Memory allocation error.");
    return 0;
  }
  if (!Print3DUploadImages()) {
    return 0;
  }
  Print3DFillIndices();
  print3d.translucentPanels = (desc.dpcTriCaps.dwZCmpCaps & D3DPCMPCAPS_ALWAYS) != 0;
  print3d.ready = 1;
  return 1;
}

// The device and DirectDraw object are forgotten too: they are about to go.
void D3DTPrint3DReleaseTextures() {
  for (int i = 0; i < PRINT3D_TEXTURES; i++) {
    if (print3d.textures[i]) {
      print3d.textures[i]->Release();
      print3d.textures[i] = nullptr;
    }
    if (print3d.stagingSurfaces[i]) {
      print3d.stagingSurfaces[i]->Release();
      print3d.stagingSurfaces[i] = nullptr;
    }
  }
  free(print3d.vertices);
  print3d.vertices = nullptr;
  print3d.device = nullptr;
  print3d.directDraw = nullptr;
  print3d.savedTexture = nullptr;
  print3d.released = 1;
  print3d.ready = 0;
}
