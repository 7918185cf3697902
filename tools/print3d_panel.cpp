// Print3D panels: a window's title bar or body drawn as a nine-patch of a 16 x 16
// panel image, whose 6-texel border keeps its size on screen while the middle
// 4 texels stretch over the rest.
#include "print3d.h"
#include "print3d_state.h"

#define PRINT3D_PANEL_BORDER 6.0f

// Vertex positions as (column, row) of the 4 x 4 grid X0..X3, Y0..Y3, and their
// texel positions (A, B) in the image: tu = A / 16, tv = 1 - B / 16.
static const unsigned char print3dPanelGrid[16][4] = {
    {0, 0, 0, 0},  {0, 1, 0, 6},  {1, 0, 6, 0},   {1, 1, 6, 6},   {2, 0, 10, 0},  {2, 1, 10, 6},
    {3, 0, 16, 0}, {3, 1, 16, 6}, {2, 2, 10, 10}, {3, 2, 16, 10}, {2, 3, 10, 16}, {3, 3, 16, 16},
    {1, 3, 6, 16}, {1, 2, 6, 10}, {0, 3, 0, 16},  {0, 2, 0, 10},
};

// Four corners, four edges and the middle, two triangles each.
static WORD print3dPanelIndices[54] = {
    0, 2,  1,  2, 3,  1,  2, 4,  3,  4,  5,  3,  4,  6,  5,  6,  7,  5, 5, 7, 8,  7, 9, 8,  8, 9, 10,
    9, 11, 10, 8, 10, 12, 8, 12, 13, 13, 12, 14, 13, 14, 15, 13, 15, 3, 1, 3, 15, 3, 5, 13, 5, 8, 13,
};

// Opaque panels (asked for, or forced by a device that cannot keep depth testing
// on with ALWAYS) use the images without translucency and no blending.
static int Print3DPanelTexture(DWORD flags, int opaque) {
  if (flags & PRINT3D_PLAIN_PANELS) {
    return opaque ? 4 : 2;
  }
  return opaque ? 3 : 1;
}

static void Print3DPanelVertices(TLVertex* vertices, DWORD colour, float z, float x, float y, float width,
                                 float height) {
  float columns[4] = {x, x + PRINT3D_PANEL_BORDER, x + width - PRINT3D_PANEL_BORDER, x + width};
  float rows[4] = {y, y + PRINT3D_PANEL_BORDER, y + height - PRINT3D_PANEL_BORDER, y + height};
  for (int i = 0; i < 16; i++) {
    TLVertex* v = &vertices[i];
    v->x = columns[print3dPanelGrid[i][0]] * print3d.scaleX;
    v->y = rows[print3dPanelGrid[i][1]] * print3d.scaleY;
    v->z = z;
    v->rhw = 1.0f - z;
    v->diffuse = colour;
    v->specular = 0;
    v->tu = print3dPanelGrid[i][2] / 16.0f;
    v->tv = 1.0f - print3dPanelGrid[i][3] / 16.0f;
  }
}

int D3DTPrint3DDrawPanel(DWORD window, DWORD colour, float z, float x, float y, float width, float height) {
  if (!print3d.ready || (colour & 0xFF000000) == 0) {
    return 0;
  }
  const Print3DWindow* w = Print3DFindWindow(window);
  DWORD flags = w ? w->flags : 0;
  int opaque = (flags & PRINT3D_OPAQUE_PANELS) || !print3d.translucentPanels;

  TLVertex vertices[16];
  Print3DPanelVertices(vertices, colour, z, x, y, width, height);
  LPDIRECT3DDEVICE7 device = print3d.device;
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, opaque ? FALSE : TRUE);
  device->SetTexture(0, print3d.textures[Print3DPanelTexture(flags, opaque)]);
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, vertices, 16, print3dPanelIndices, 54, 0);
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
  return 1;
}
