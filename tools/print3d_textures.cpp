// Print3D textures: the built-in images become A4R4G4B4 device textures through
// a system-memory staging surface and the device's Load.
#include <cstring>

#include "print3d.h"
#include "print3d_state.h"

// Turns an image in memory into a 16-bit texture the device can draw with. UpLoad4444 runs the
// steps in order: fill a lockable system-memory surface with converted texels, create the texture
// with the same size and format, then have the device copy one into the other. Both surfaces are
// kept in print3d under the same index, and a failed copy releases both and empties their entries.
#define PRINT3D_PANEL_HEADER_BYTES 16

static void Print3DDescribeSurface(DDSURFACEDESC2* desc, DWORD size, DWORD caps, DWORD caps2) {
  memset(desc, 0, sizeof(*desc));
  desc->dwSize = sizeof(*desc);
  desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  desc->dwWidth = size;
  desc->dwHeight = size;
  desc->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
  desc->ddpfPixelFormat.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
  desc->ddpfPixelFormat.dwRGBBitCount = 16;
  desc->ddpfPixelFormat.dwRBitMask = 0x0F00;
  desc->ddpfPixelFormat.dwGBitMask = 0x00F0;
  desc->ddpfPixelFormat.dwBBitMask = 0x000F;
  desc->ddpfPixelFormat.dwRGBAlphaBitMask = 0xF000;
  desc->ddsCaps.dwCaps = caps;
  desc->ddsCaps.dwCaps2 = caps2;
}

// A panel record's texels, little-endian, with the stored alpha nibble inverted
// (stored 0 is opaque).
static void Print3DConvertPanelRow(WORD* out, const unsigned char* texels, DWORD size) {
  // The low byte comes first: bytes 0x34, 0x02 give 0x0234, and flipping the top four bits gives
  // 0xF234, fully opaque. The colour bits pass through unchanged.
  for (DWORD x = 0; x < size; x++) {
    WORD stored = (WORD)(texels[2 * x] | (texels[2 * x + 1] << 8));
    out[x] = (WORD)(stored ^ 0xF000);
  }
}

// Font bytes carry the coverage in their high nibble; colour is always white.
static void Print3DConvertFontRow(WORD* out, const unsigned char* bytes, DWORD size) {
  for (DWORD x = 0; x < size; x++) {
    // Byte 0xA7 becomes 0xAFFF: its high nibble moves to the alpha bits and the low nibble is
    // dropped.
    out[x] = (WORD)(((bytes[x] & 0xF0) << 8) | 0x0FFF);
  }
}

static void Print3DConvertImage(const DDSURFACEDESC2* locked, const unsigned char* image, DWORD size, int mode) {
  unsigned char* surface = (unsigned char*)locked->lpSurface;
  for (DWORD row = 0; row < size; row++) {
    // Rows are stepped by lPitch, in bytes, because the surface may pad its rows beyond size * 2.
    WORD* out = (WORD*)(surface + (size_t)row * (size_t)locked->lPitch);
    if (mode == 0) {
      // Panel texels are packed two bytes each after the header, so with size 64 row 1 starts at
      // byte 16 + 128 = 144.
      Print3DConvertPanelRow(out, image + PRINT3D_PANEL_HEADER_BYTES + (size_t)row * size * 2, size);
    } else if (mode == 1) {
      Print3DConvertFontRow(out, image + (size_t)row * size, size);
    }
  }
}

// Fills the staging surface of `index`; 0 after writing why not.
static int Print3DFillStaging(int index, const unsigned char* image, DWORD size, int mode) {
  DDSURFACEDESC2 desc;
  Print3DDescribeSurface(&desc, size, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, 0);
  LPDIRECTDRAWSURFACE7 staging = nullptr;
  if (FAILED(print3d.directDraw->CreateSurface(&desc, &staging, nullptr)) || !staging) {
    OutputDebugStringA("UpLoad4444 : Unable to create surface\n");
    return 0;
  }
  print3d.stagingSurfaces[index] = staging;

  DDSURFACEDESC2 locked;
  memset(&locked, 0, sizeof(locked));
  locked.dwSize = sizeof(locked);
  if (FAILED(staging->Lock(nullptr, &locked, 0, nullptr))) {
    OutputDebugStringA("UpLoad4444 : Lock failed\n");
    staging->Release();
    print3d.stagingSurfaces[index] = nullptr;
    return 0;
  }
  Print3DConvertImage(&locked, image, size, mode);
  // A failed unlock keeps the staging surface for the release to take.
  return SUCCEEDED(staging->Unlock(nullptr));
}

static int Print3DMakeTexture(int index, DWORD size) {
  DDSURFACEDESC2 desc;
  // A hardware device gets a texture that Direct3D manages, moving it to video memory as needed;
  // otherwise the texture is placed in system memory.
  if (print3d.hardwareDevice) {
    Print3DDescribeSurface(&desc, size, DDSCAPS_TEXTURE | DDSCAPS_ALLOCONLOAD, DDSCAPS2_TEXTUREMANAGE);
  } else {
    Print3DDescribeSurface(&desc, size, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY | DDSCAPS_ALLOCONLOAD, 0);
  }
  LPDIRECTDRAWSURFACE7 texture = nullptr;
  if (FAILED(print3d.directDraw->CreateSurface(&desc, &texture, nullptr)) || !texture) {
    OutputDebugStringA("UpLoad4444 : CreateSurface failed\n");
    return 0;
  }
  print3d.textures[index] = texture;
  return 1;
}

static void Print3DDropTexture(int index) {
  print3d.textures[index]->Release();
  print3d.textures[index] = nullptr;
  print3d.stagingSurfaces[index]->Release();
  print3d.stagingSurfaces[index] = nullptr;
}

// Returns 1 on success and 0 on failure. The image's length is not passed in, so the caller must
// supply at least 16 + 2 * size * size bytes for mode 0, or size * size for mode 1.
int UpLoad4444(int index, const unsigned char* image, DWORD size, int mode) {
  if (index < 0 || index >= PRINT3D_TEXTURES || !image || !print3d.directDraw || !print3d.device) {
    OutputDebugStringA("UpLoad4444 : Bad arguments\n");
    return 0;
  }
  if (!Print3DFillStaging(index, image, size, mode)) {
    return 0;
  }
  if (!Print3DMakeTexture(index, size)) {
    print3d.stagingSurfaces[index]->Release();
    print3d.stagingSurfaces[index] = nullptr;
    return 0;
  }
  if (FAILED(print3d.device->Load(print3d.textures[index], nullptr, print3d.stagingSurfaces[index], nullptr, 0))) {
    OutputDebugStringA("UpLoad4444 : Load failed\n");
    Print3DDropTexture(index);
    return 0;
  }
  return 1;
}
