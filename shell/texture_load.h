// Texture loading: 24-bit bitmaps (resources first, files second) turned into
// textures of the current device, in one opaque and one translucent format chosen
// per device. The shell owns every texture it loads; the application borrows them
// until the next release.
#pragma once

#include "platform/win32.h"
#include "platform/dx7.h"

#define D3DFE_MAX_TEXTURES 256
#define D3DFE_MAX_TEXTURE_FORMATS 30

// One texture format of the device, with its channel widths counted once.
struct ShellTextureFormat {
  DDPIXELFORMAT format;
  DWORD redBits;
  DWORD greenBits;
  DWORD blueBits;
  DWORD alphaBits;  // 0 unless the format has DDPF_ALPHAPIXELS
};

// textureCount cells are used (ShellState), in load order; null beyond.
extern LPDIRECTDRAWSURFACE7 textureTable[D3DFE_MAX_TEXTURES];
// textureFormatCount rows are used (ShellState); opaqueTextureFormat and
// translucentTextureFormat index it, -1 for none.
extern ShellTextureFormat textureFormatTable[D3DFE_MAX_TEXTURE_FORMATS];

// 1 loaded: *out holds a texture owned by the shell; 0 failed: *out is null
// (untouched when Direct3D is not set up or out is null).
int D3DFELoadTexture(const char* name, int translucent, LPDIRECTDRAWSURFACE7* out);

// Lists the device's texture formats and picks the opaque and translucent ones.
int D3DFEListTextureFormats(LPDIRECT3DDEVICE7 device);
HRESULT CALLBACK D3DFETextureFormatCallback(LPDDPIXELFORMAT format, LPVOID context);
