// Texture loading: a 24-bit bitmap (and, for a translucent texture, a second one
// named "t" + name that carries the alpha) converted pixel by pixel into a
// system-memory staging surface of the chosen format, then loaded by the device into
// the texture that the shell keeps in textureTable.
#include <stdio.h>
#include <string.h>

#include "shell_state.h"
#include "texture_load.h"

LPDIRECTDRAWSURFACE7 textureTable[D3DFE_MAX_TEXTURES];
ShellTextureFormat textureFormatTable[D3DFE_MAX_TEXTURE_FORMATS];

// The alpha name and the "Loading texture" line are built in buffers of 496
// characters; a name that could not fit them is refused before anything is loaded.
#define D3DFE_TEXTURE_NAME_BUFFER 496
#define D3DFE_TEXTURE_NAME_MAX 400

// ---------------------------------------------------------------------------
// Source bitmaps
// ---------------------------------------------------------------------------

// A loaded bitmap as the conversion reads it: rows `stride` bytes apart, `firstRow`
// the address of the bottom row for a bottom-up bitmap (the usual case) or of the
// top row for a top-down one.
struct D3DFESourceBitmap {
  HBITMAP handle;
  DWORD width;
  DWORD height;
  LONG stride;
  const BYTE* bits;
  int topDown;
};

static HBITMAP D3DFELoadBitmapSection(const char* name, int* fromResource) {
  HANDLE image = LoadImageA(shell.windowClass.hInstance, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  *fromResource = 1;
  if (!image) {
    image = LoadImageA(NULL, name, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    *fromResource = 0;
  }
  return (HBITMAP)image;
}

static void D3DFEFreeBitmap(D3DFESourceBitmap* bitmap) {
  if (bitmap->handle) DeleteObject(bitmap->handle);
  bitmap->handle = NULL;
}

// Reads size and pixel address; the conversion reads three bytes per pixel, so a
// bitmap of any other depth (or without pixels) is refused.
static int D3DFEDescribeBitmap(D3DFESourceBitmap* bitmap, const char* name) {
  DIBSECTION section;
  memset(&section, 0, sizeof(section));
  if (GetObjectA(bitmap->handle, sizeof(section), &section) != (int)sizeof(section) || !section.dsBm.bmBits ||
      section.dsBm.bmWidth <= 0 || section.dsBm.bmHeight <= 0) {
    D3DFEDebugPrint("Tarvex *WARNING* : %s is not a readable bitmap.\n", name);
    return 0;
  }
  if (section.dsBm.bmBitsPixel != 24) {
    D3DFEDebugPrint("Tarvex *WARNING* : %s has %u bits per pixel; textures are loaded from 24-bit bitmaps only.\n",
                    name, (unsigned)section.dsBm.bmBitsPixel);
    return 0;
  }
  if (section.dsBm.bmWidthBytes < section.dsBm.bmWidth * 3) {
    D3DFEDebugPrint("Tarvex *WARNING* : %s is not a readable bitmap.\n", name);
    return 0;
  }
  bitmap->width = (DWORD)section.dsBm.bmWidth;
  bitmap->height = (DWORD)section.dsBm.bmHeight;
  bitmap->stride = section.dsBm.bmWidthBytes;
  bitmap->bits = (const BYTE*)section.dsBm.bmBits;
  bitmap->topDown = section.dsBmih.biHeight < 0;
  return 1;
}

// Row k of the picture counted from the top.
static const BYTE* D3DFEPictureRow(const D3DFESourceBitmap* bitmap, DWORD k) {
  DWORD stored = bitmap->topDown ? k : bitmap->height - 1 - k;
  return bitmap->bits + (size_t)stored * (size_t)bitmap->stride;
}

// ---------------------------------------------------------------------------
// Pixel conversion
// ---------------------------------------------------------------------------

// Per channel: the source byte is shifted right to the channel's width, then left
// to the channel's place in the texel. A channel without bits contributes nothing.
struct D3DFEChannelShifts {
  DWORD mask[4];   // red, green, blue, alpha
  DWORD right[4];
  DWORD left[4];
};

static DWORD D3DFELowestSetBit(DWORD mask) {
  DWORD position = 0;
  if (!mask) return 0;
  while (!(mask & 1u)) {
    mask >>= 1;
    position++;
  }
  return position;
}

static void D3DFEComputeShifts(const ShellTextureFormat* row, int translucent, D3DFEChannelShifts* shifts) {
  const DWORD masks[4] = {row->format.dwRBitMask, row->format.dwGBitMask, row->format.dwBBitMask,
                          translucent ? row->format.dwRGBAlphaBitMask : 0u};
  const DWORD bits[4] = {row->redBits, row->greenBits, row->blueBits, translucent ? row->alphaBits : 0u};
  for (int c = 0; c < 4; c++) {
    // A channel wider than 8 bits takes the whole byte; one without bits is off.
    shifts->mask[c] = (bits[c] && masks[c]) ? masks[c] : 0u;
    shifts->right[c] = bits[c] < 8 ? 8 - bits[c] : 0;
    shifts->left[c] = D3DFELowestSetBit(masks[c]);
  }
}

static DWORD D3DFEChannel(const D3DFEChannelShifts* shifts, int c, BYTE source) {
  if (!shifts->mask[c]) return 0;
  return ((DWORD)source >> shifts->right[c]) << shifts->left[c];
}

static DWORD D3DFEConvertPixel(const D3DFEChannelShifts* shifts, const BYTE* colour, const BYTE* alpha) {
  DWORD texel = D3DFEChannel(shifts, 0, colour[2]) | D3DFEChannel(shifts, 1, colour[1]) |
                D3DFEChannel(shifts, 2, colour[0]);
  if (alpha) texel |= D3DFEChannel(shifts, 3, alpha[2]);
  return texel;
}

static void D3DFEStoreTexel(BYTE* destination, DWORD bitCount, DWORD texel) {
  if (bitCount == 8) {
    destination[0] = (BYTE)texel;
  } else if (bitCount == 16) {
    destination[0] = (BYTE)texel;
    destination[1] = (BYTE)(texel >> 8);
  } else {
    destination[0] = (BYTE)texel;
    destination[1] = (BYTE)(texel >> 8);
    destination[2] = (BYTE)(texel >> 16);
    destination[3] = (BYTE)(texel >> 24);
  }
}

static int D3DFEStorableBitCount(DWORD bitCount) { return bitCount == 8 || bitCount == 16 || bitCount == 32; }

// Top row of the picture first: row k of the surface is row k of the picture.
static void D3DFEConvertPicture(const D3DFESourceBitmap* colour, const D3DFESourceBitmap* alpha,
                                const D3DFEChannelShifts* shifts, DWORD bitCount, BYTE* surface, LONG pitch) {
  DWORD bytesPerTexel = bitCount / 8;
  for (DWORD k = 0; k < colour->height; k++) {
    const BYTE* colourRow = D3DFEPictureRow(colour, k);
    const BYTE* alphaRow = alpha ? D3DFEPictureRow(alpha, k) : NULL;
    BYTE* destination = surface + (ptrdiff_t)k * (ptrdiff_t)pitch;
    for (DWORD x = 0; x < colour->width; x++) {
      DWORD texel = D3DFEConvertPixel(shifts, colourRow + 3 * x, alphaRow ? alphaRow + 3 * x : NULL);
      D3DFEStoreTexel(destination + bytesPerTexel * x, bitCount, texel);
    }
  }
}

// ---------------------------------------------------------------------------
// Texture formats
// ---------------------------------------------------------------------------

#define D3DFE_SKIPPED_FORMAT_FLAGS                                                                         \
  (DDPF_PALETTEINDEXED1 | DDPF_PALETTEINDEXED2 | DDPF_PALETTEINDEXED4 | DDPF_PALETTEINDEXED8 |             \
   DDPF_PALETTEINDEXEDTO8 | DDPF_FOURCC | DDPF_COMPRESSED | DDPF_RGBTOYUV | DDPF_YUV | DDPF_LUMINANCE |    \
   DDPF_BUMPLUMINANCE | DDPF_BUMPDUDV)

HRESULT CALLBACK D3DFETextureFormatCallback(LPDDPIXELFORMAT format, LPVOID context) {
  if (shell.textureFormatCount >= D3DFE_MAX_TEXTURE_FORMATS) return D3DENUMRET_CANCEL;
  if (!format) return D3DENUMRET_OK;
  ShellTextureFormat* row = &textureFormatTable[shell.textureFormatCount];
  memset(row, 0, sizeof(*row));
  row->format = *format;
  if (format->dwFlags & D3DFE_SKIPPED_FORMAT_FLAGS) return D3DENUMRET_OK;
  row->redBits = D3DFECountBits(format->dwRBitMask);
  row->greenBits = D3DFECountBits(format->dwGBitMask);
  row->blueBits = D3DFECountBits(format->dwBBitMask);
  if (format->dwFlags & DDPF_ALPHAPIXELS) {
    DWORD alphaBits = D3DFECountBits(format->dwRGBAlphaBitMask);
    if (row->redBits == 3 && row->greenBits == 3 && row->blueBits == 2 && alphaBits == 8) return D3DENUMRET_OK;
    row->alphaBits = alphaBits;
  }
  shell.textureFormatCount++;
  return D3DENUMRET_OK;
}

// The first row with the deepest colour of at most 16 bits and no alpha.
static int D3DFEChooseOpaqueFormat() {
  int chosen = -1;
  DWORD best = 0;
  for (DWORD i = 0; i < shell.textureFormatCount; i++) {
    const ShellTextureFormat* row = &textureFormatTable[i];
    DWORD sum = row->redBits + row->greenBits + row->blueBits;
    if (row->alphaBits == 0 && sum > best && sum <= 16) {
      best = sum;
      chosen = (int)i;
    }
  }
  return chosen;
}

// The first row with the most alpha bits that fits in 16 bits.
static int D3DFEChooseTranslucentFormat() {
  int chosen = -1;
  DWORD best = 0;
  for (DWORD i = 0; i < shell.textureFormatCount; i++) {
    const ShellTextureFormat* row = &textureFormatTable[i];
    DWORD sum = row->redBits + row->greenBits + row->blueBits + row->alphaBits;
    if (row->alphaBits > best && sum <= 16) {
      best = row->alphaBits;
      chosen = (int)i;
    }
  }
  return chosen;
}

int D3DFEListTextureFormats(LPDIRECT3DDEVICE7 device) {
  shell.textureFormatCount = 0;
  shell.opaqueTextureFormat = -1;
  shell.translucentTextureFormat = -1;
  if (!device || device->EnumTextureFormats(D3DFETextureFormatCallback, NULL) != DD_OK) {
    OutputDebugStringA("Tarvex *ERROR* : Enumeration of texture formats failed.");
    return 0;
  }
  shell.opaqueTextureFormat = D3DFEChooseOpaqueFormat();
  shell.translucentTextureFormat = D3DFEChooseTranslucentFormat();
  if (shell.opaqueTextureFormat == -1) OutputDebugStringA("Tarvex *WARNING* : No opaque texture format was found.\n");
  if (shell.translucentTextureFormat == -1)
    OutputDebugStringA("Tarvex *WARNING* : No translucent texture format was found.\n");
  return 1;
}

// ---------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------

static void D3DFEDescribeTextureSurface(DDSURFACEDESC2* description, DWORD width, DWORD height,
                                        const DDPIXELFORMAT* format) {
  memset(description, 0, sizeof(*description));
  description->dwSize = sizeof(*description);
  description->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  description->dwWidth = width;
  description->dwHeight = height;
  description->ddpfPixelFormat = *format;
}

static LPDIRECTDRAWSURFACE7 D3DFECreateStagingSurface(DWORD width, DWORD height, const DDPIXELFORMAT* format) {
  DDSURFACEDESC2 description;
  D3DFEDescribeTextureSurface(&description, width, height, format);
  description.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
  LPDIRECTDRAWSURFACE7 surface = NULL;
  if (shell.directDraw->CreateSurface(&description, &surface, NULL) != DD_OK) return NULL;
  return surface;
}

// Managed by the driver on a hardware device, in system memory on a software one.
static LPDIRECTDRAWSURFACE7 D3DFECreateTextureSurface(DWORD width, DWORD height, const DDPIXELFORMAT* format) {
  DDSURFACEDESC2 description;
  D3DFEDescribeTextureSurface(&description, width, height, format);
  description.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_ALLOCONLOAD;
  int hardware = shell.driverIndex >= 0 && shell.deviceIndex >= 0 && shell.driverIndex < D3DFE_MAX_DRIVERS &&
                 shell.deviceIndex < D3DFE_MAX_DEVICES && devices[shell.deviceIndex][shell.driverIndex].hardware;
  if (hardware)
    description.ddsCaps.dwCaps2 |= DDSCAPS2_TEXTUREMANAGE;
  else
    description.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
  LPDIRECTDRAWSURFACE7 surface = NULL;
  if (shell.directDraw->CreateSurface(&description, &surface, NULL) != DD_OK) return NULL;
  return surface;
}

// Locks the staging surface, converts the picture into it and unlocks it.
static int D3DFEFillStagingSurface(LPDIRECTDRAWSURFACE7 staging, const ShellTextureFormat* row,
                                   const D3DFESourceBitmap* colour, const D3DFESourceBitmap* alpha) {
  DDSURFACEDESC2 locked;
  memset(&locked, 0, sizeof(locked));
  locked.dwSize = sizeof(locked);
  DWORD bitCount = row->format.dwRGBBitCount;
  if (staging->Lock(NULL, &locked, 0, NULL) != DD_OK) {
    OutputDebugStringA("Tarvex *WARNING* : Failed to lock texture surface.\n");
    return 0;
  }
  // A surface that does not hold the picture would be written out of bounds.
  int smaller = ((locked.dwFlags & DDSD_WIDTH) && locked.dwWidth < colour->width) ||
                ((locked.dwFlags & DDSD_HEIGHT) && locked.dwHeight < colour->height);
  if (!locked.lpSurface || smaller || locked.lPitch < (LONG)(colour->width * ((bitCount + 7) / 8))) {
    staging->Unlock(NULL);
    OutputDebugStringA("Tarvex *WARNING* : Failed to lock texture surface.\n");
    return 0;
  }
  if (!D3DFEStorableBitCount(bitCount)) {
    staging->Unlock(NULL);
    OutputDebugStringA("Tarvex : Unknown pixel format\n");
    return 0;
  }
  D3DFEChannelShifts shifts;
  D3DFEComputeShifts(row, alpha != NULL, &shifts);
  D3DFEConvertPicture(colour, alpha, &shifts, bitCount, (BYTE*)locked.lpSurface, locked.lPitch);
  if (staging->Unlock(NULL) != DD_OK) OutputDebugStringA("Tarvex *WARNING* : Unlock() failed.\n");
  return 1;
}

// ---------------------------------------------------------------------------
// D3DFELoadTexture
// ---------------------------------------------------------------------------

// Everything one load holds; released in one place whatever the outcome.
struct D3DFETextureLoad {
  D3DFESourceBitmap colour;
  D3DFESourceBitmap alpha;
  LPDIRECTDRAWSURFACE7 staging;
};

static void D3DFEEndLoad(D3DFETextureLoad* load) {
  if (load->staging) load->staging->Release();
  load->staging = NULL;
  D3DFEFreeBitmap(&load->colour);
  D3DFEFreeBitmap(&load->alpha);
}

static int D3DFEFail(LPDIRECTDRAWSURFACE7* out, D3DFETextureLoad* load) {
  D3DFEEndLoad(load);
  *out = NULL;
  return 0;
}

// Makes sure the format choice exists for the current device.
static int D3DFEEnsureTextureFormats() {
  if (shell.opaqueTextureFormat != -1) return 1;
  if (!D3DFEListTextureFormats(shell.device)) {
    OutputDebugStringA("Tarvex *WARNING* : No texture format supported.\n");
    return 0;
  }
  if (shell.opaqueTextureFormat == -1) {
    OutputDebugStringA("Tarvex *WARNING* : No Opaque format supported.\n");
    return 0;
  }
  return 1;
}

static int D3DFEEnoughTextureMemory(DWORD bytes) {
  return D3DFEFreeVideoMemoryInfo(shell.directDraw, DDSCAPS_TEXTURE) >= bytes;
}

static void D3DFEReportLoading(int fromResource, int translucent, const char* name, const D3DFESourceBitmap* colour,
                               const ShellTextureFormat* row, DWORD bytes) {
  D3DFEDebugPrint("Tarvex : Loading texture from %s : %s%s (%u*%u) %u%u%u%u  -> %u Bytes\n",
                  fromResource ? "resource" : "file", translucent ? "(t)" : "", name, (unsigned)colour->width,
                  (unsigned)colour->height, (unsigned)row->redBits, (unsigned)row->greenBits,
                  (unsigned)row->blueBits, (unsigned)(translucent ? row->alphaBits : 0u), (unsigned)bytes);
}

// After a failed load: a file that is there but is no bitmap LoadImageA can read
// is reported as such, not as missing. 1 when reported.
static int D3DFEReportInvalidBitmap(const char* name) {
  if (GetLastError() != ERROR_BAD_FORMAT) return 0;
  D3DFEDebugPrint("Tarvex *WARNING* : %s is not a valid 24-bit bitmap.\n", name);
  return 1;
}

// Loads the colour bitmap and, when translucent, its alpha bitmap. Reports what is
// missing; 1 when both are there and readable.
static int D3DFELoadSourceBitmaps(const char* name, int translucent, D3DFETextureLoad* load, int* fromResource) {
  char alphaName[D3DFE_TEXTURE_NAME_BUFFER];
  load->colour.handle = D3DFELoadBitmapSection(name, fromResource);
  if (!load->colour.handle) {
    if (!D3DFEReportInvalidBitmap(name)) D3DFEDebugPrint("Tarvex *WARNING* : File %s not found\n", name);
    return 0;
  }
  if (translucent) {
    snprintf(alphaName, sizeof(alphaName), "t%s", name);
    int alphaFromResource = 0;
    load->alpha.handle = D3DFELoadBitmapSection(alphaName, &alphaFromResource);
    if (!load->alpha.handle) {
      if (!D3DFEReportInvalidBitmap(alphaName)) D3DFEDebugPrint("Tarvex *WARNING* : File %s not found.\n", alphaName);
      return 0;
    }
  }
  if (!D3DFEDescribeBitmap(&load->colour, name)) return 0;
  return !translucent || D3DFEDescribeBitmap(&load->alpha, alphaName);
}

int D3DFELoadTexture(const char* name, int translucent, LPDIRECTDRAWSURFACE7* out) {
  if (!shell.directDraw || !shell.device) {
    OutputDebugStringA("Tarvex *ERROR* : DirectDraw/Direct3D are NOT initialised -> Can't load texture.\n");
    return 0;
  }
  if (!out) {
    OutputDebugStringA("Tarvex *WARNING* : Invalid texture surface pointer.\n");
    return 0;
  }
  D3DFETextureLoad load;
  memset(&load, 0, sizeof(load));
  if (!name || strlen(name) > D3DFE_TEXTURE_NAME_MAX) {
    OutputDebugStringA("Tarvex *WARNING* : Invalid texture name.\n");
    return D3DFEFail(out, &load);
  }
  if (!D3DFEEnsureTextureFormats()) return D3DFEFail(out, &load);
  if (shell.textureCount >= D3DFE_MAX_TEXTURES) {
    OutputDebugStringA("Tarvex *WARNING* : Reached maximum number of textures.\n");
    return D3DFEFail(out, &load);
  }
  translucent = translucent ? 1 : 0;
  if (translucent && shell.translucentTextureFormat == -1) {
    OutputDebugStringA("Tarvex *WARNING* : No Translucent texture format was found\nTexture forced to opaque.\n");
    translucent = 0;
  }
  int fromResource = 0;
  if (!D3DFELoadSourceBitmaps(name, translucent, &load, &fromResource)) return D3DFEFail(out, &load);
  const ShellTextureFormat* row =
      &textureFormatTable[translucent ? shell.translucentTextureFormat : shell.opaqueTextureFormat];

  DWORD bytes = row->format.dwRGBBitCount * load.colour.width * load.colour.height / 8;
  if (!D3DFEEnoughTextureMemory(bytes)) {
    OutputDebugStringA("Tarvex *WARNING* : Not enough memory to allocate texture.\n");
    return D3DFEFail(out, &load);
  }
  if (translucent && (load.alpha.width != load.colour.width || load.alpha.height != load.colour.height)) {
    OutputDebugStringA("Tarvex *WARNING* : Dimensions of texture and translucent texture do not match.\n");
    return D3DFEFail(out, &load);
  }
  D3DFEReportLoading(fromResource, translucent, name, &load.colour, row, bytes);

  load.staging = D3DFECreateStagingSurface(load.colour.width, load.colour.height, &row->format);
  if (!load.staging) {
    OutputDebugStringA("Tarvex *WARNING* : Failed to create texture surface.\n");
    return D3DFEFail(out, &load);
  }
  if (!D3DFEFillStagingSurface(load.staging, row, &load.colour, translucent ? &load.alpha : NULL))
    return D3DFEFail(out, &load);

  DWORD cell = shell.textureCount;
  textureTable[cell] = D3DFECreateTextureSurface(load.colour.width, load.colour.height, &row->format);
  if (!textureTable[cell]) {
    OutputDebugStringA("Tarvex *WARNING* : CreateSurface() (video memory texture surface)failed.\n");
    return D3DFEFail(out, &load);
  }
  if (shell.device->Load(textureTable[cell], NULL, load.staging, NULL, 0) != DD_OK) {
    OutputDebugStringA("Tarvex *WARNING* : Load() failed.\n");
    textureTable[cell]->Release();
    textureTable[cell] = NULL;
    return D3DFEFail(out, &load);
  }
  *out = textureTable[cell];
  D3DFEEndLoad(&load);
  shell.textureCount++;
  return 1;
}
