// D3DT texture formats: the list of the formats the current 3D device accepts,
// kept in a form that is quick to search, and the choice of the deepest opaque
// RGB one among them. Independent of the shell's own texture-format table.
#pragma once

#include "platform/win32.h"
#include "platform/dx7.h"

#define D3DT_MAX_TEXTURE_FORMATS 30

struct D3DTTextureFormat {
  DWORD used;
  DDPIXELFORMAT pixelFormat;
  DWORD palettised4Bit;
  DWORD palettised8Bit;
  DWORD luminance;
  DWORD yuv;
  DWORD compressed;
  DWORD bumpMap;
  // Set bits of the four masks. Luminance formats keep luminance and
  // luminance-alpha in the red and alpha places; bump maps du, dv and luminance
  // in red, green and blue. Palettised formats leave all four 0.
  BYTE redBits;
  BYTE greenBits;
  BYTE blueBits;
  BYTE alphaBits;
};

struct D3DTTextureFormatList {
  D3DTTextureFormat format[D3DT_MAX_TEXTURE_FORMATS];
  // -1 until a listing succeeds (and again after one fails).
  int count;
};

extern D3DTTextureFormatList d3dtTextureFormats;

// Rebuilds the list from the device's texture-format enumeration. 1 on success.
int D3DTTextureListFormats(LPDIRECT3DDEVICE7 device);

// The deepest opaque RGB format listed (the first listed among equals), or null.
// limitTo16Bits nonzero passes over formats deeper than 16 bits. The pointer
// stays valid until the next listing.
DDPIXELFORMAT* D3DTTextureBestOpaqueFormat(int limitTo16Bits);

// Describes the masks of a pixel format; fills every output that is not null.
// Shifts are the lowest set bit (0 for an empty mask), losses 8 minus the bit
// count; alpha is all 0 unless the format has DDPF_ALPHAPIXELS.
void GetPixelFormatInfo(const DDPIXELFORMAT* pixelFormat, int* redBits, int* greenBits, int* blueBits, int* alphaBits,
                        int* redShift, int* greenShift, int* blueShift, int* alphaShift, int* redLoss, int* greenLoss,
                        int* blueLoss, int* alphaLoss);

// The enumeration callback of D3DTTextureListFormats; never stops the enumeration.
HRESULT CALLBACK D3DTTextureFormatCallback(LPDDPIXELFORMAT pixelFormat, LPVOID context);
