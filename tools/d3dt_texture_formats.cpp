// D3DT texture formats: listing the device's texture formats and choosing the
// deepest opaque one.
#include "d3dt_texture_formats.h"

#include <cstdio>
#include <cstring>

// Records the texture formats a Direct3D 7 device offers and picks the deepest one without alpha.
// D3DTTextureListFormats empties this shared table and has the device call
// D3DTTextureFormatCallback, which filters, describes, reports and stores the formats one at a
// time. D3DTTextureBestOpaqueFormat then searches the result, so a listing has to succeed first. A
// count of -1 means that no listing is under way or has succeeded, whereas 0 is a valid, empty
// one.
D3DTTextureFormatList d3dtTextureFormats = {{}, -1};

// Kinds the list never records: one- and two-bit palettes, palettes indexing
// another palette, and compression described by flags rather than a FourCC code.
static const DWORD kSkippedFormatFlags =
    DDPF_PALETTEINDEXED1 | DDPF_PALETTEINDEXED2 | DDPF_PALETTEINDEXEDTO8 | DDPF_COMPRESSED;

// Ties a code to its kind and to the finished debug line, newline included, that WriteFormatLine
// prints as it stands.
struct FourCCFormat {
  DWORD code;
  DWORD yuv;  // 0: block-compressed
  const char* line;
};

// The only FourCC codes recorded; every other one is skipped without a word.
static const FourCCFormat kFourCCFormats[] = {
    {MAKEFOURCC('D', 'X', 'T', '1'), 0, "Enumerated texture Format : FOURCC DXT1 compressed format\n"},
    {MAKEFOURCC('D', 'X', 'T', '2'), 0, "Enumerated texture Format : FOURCC DXT2 compressed format\n"},
    {MAKEFOURCC('D', 'X', 'T', '3'), 0, "Enumerated texture Format : FOURCC DXT3 compressed format\n"},
    {MAKEFOURCC('D', 'X', 'T', '4'), 0, "Enumerated texture Format : FOURCC DXT4 compressed format\n"},
    {MAKEFOURCC('D', 'X', 'T', '5'), 0, "Enumerated texture Format : FOURCC DXT5 compressed format\n"},
    {MAKEFOURCC('Y', 'U', 'Y', '2'), 1, "Enumerated texture Format : FOURCC YUY2 YUV format\n"},
    {MAKEFOURCC('U', 'Y', 'V', 'Y'), 1, "Enumerated texture Format : FOURCC UYVY YUV format\n"},
};

// The number is part of the text and does not follow D3DT_MAX_TEXTURE_FORMATS, so the two have to
// be changed together.
static const char kMaximumReached[] = "Maximum number of texture formats reached (30)\n";

// ---------------------------------------------------------------------------
// Pixel-format description
// ---------------------------------------------------------------------------

static int CountSetBits(DWORD mask) {
  int count = 0;
  // mask & (mask - 1) clears the lowest set bit, so the loop runs once per set bit: five times for
  // 0xF800.
  for (; mask != 0; mask &= mask - 1) {
    count++;
  }
  return count;
}

static int LowestSetBit(DWORD mask) {
  // A zero mask has no set bit for the loop below to stop at, so it would never end; 0 is returned
  // instead. For 0x07E0 the loop shifts five times and gives 5.
  if (mask == 0) {
    return 0;
  }
  int shift = 0;
  while ((mask & 1) == 0) {
    mask >>= 1;
    shift++;
  }
  return shift;
}

// Null outputs are skipped, so callers ask only for what they need. The loss is how many low bits
// an 8-bit channel drops to fit: a 5-bit mask gives 3, and an empty mask gives 0 bits, shift 0 and
// loss 8. A mask of more than eight bits gives a negative loss.
static void StoreMaskInfo(DWORD mask, int* bits, int* shift, int* loss) {
  int count = CountSetBits(mask);
  if (bits) {
    *bits = count;
  }
  if (shift) {
    *shift = LowestSetBit(mask);
  }
  if (loss) {
    *loss = 8 - count;
  }
}

void GetPixelFormatInfo(const DDPIXELFORMAT* pixelFormat, int* redBits, int* greenBits, int* blueBits, int* alphaBits,
                        int* redShift, int* greenShift, int* blueShift, int* alphaShift, int* redLoss, int* greenLoss,
                        int* blueLoss, int* alphaLoss) {
  // None of the outputs are written in this case, so a caller that may pass null has to set its
  // variables beforehand.
  if (!pixelFormat) {
    OutputDebugStringA("GetPixelFormatInfo : PixelFormat pointer is NULL\n");
    return;
  }
  StoreMaskInfo(pixelFormat->dwRBitMask, redBits, redShift, redLoss);
  StoreMaskInfo(pixelFormat->dwGBitMask, greenBits, greenShift, greenLoss);
  StoreMaskInfo(pixelFormat->dwBBitMask, blueBits, blueShift, blueLoss);
  if (pixelFormat->dwFlags & DDPF_ALPHAPIXELS) {
    StoreMaskInfo(pixelFormat->dwRGBAlphaBitMask, alphaBits, alphaShift, alphaLoss);
    return;
  }
  // Without alpha pixels the alpha mask means something else (or nothing).
  if (alphaBits) {
    *alphaBits = 0;
  }
  if (alphaShift) {
    *alphaShift = 0;
  }
  if (alphaLoss) {
    *alphaLoss = 0;
  }
}

// ---------------------------------------------------------------------------
// Listing
// ---------------------------------------------------------------------------

static const FourCCFormat* FindFourCCFormat(DWORD code) {
  for (const FourCCFormat& format : kFourCCFormats) {
    if (format.code == code) {
      return &format;
    }
  }
  return nullptr;
}

static void DescribeFormat(D3DTTextureFormat* entry, const DDPIXELFORMAT* pixelFormat, const FourCCFormat* fourCC) {
  const DWORD flags = pixelFormat->dwFlags;
  // The clearing matters beyond tidiness: the palettised branches set no channel widths, and
  // OpaqueDepth relies on finding zeros there.
  memset(entry, 0, sizeof(*entry));
  entry->pixelFormat = *pixelFormat;
  entry->luminance = (flags & DDPF_LUMINANCE) ? 1 : 0;
  entry->bumpMap = (flags & (DDPF_BUMPLUMINANCE | DDPF_BUMPDUDV)) ? 1 : 0;
  entry->compressed = (fourCC && !fourCC->yuv) ? 1 : 0;
  entry->yuv = (fourCC && fourCC->yuv) ? 1 : 0;
  if (flags & DDPF_PALETTEINDEXED8) {
    entry->palettised8Bit = 1;
  } else if (flags & DDPF_PALETTEINDEXED4) {
    entry->palettised4Bit = 1;
  } else {
    int red, green, blue, alpha;
    // The four widths are set on either path through the alpha test, as pixelFormat is not null
    // here. A 16-bit format with masks 0xF800, 0x07E0 and 0x001F gives 5, 6, 5 and alpha 0.
    GetPixelFormatInfo(pixelFormat, &red, &green, &blue, &alpha, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr);
    entry->redBits = (BYTE)red;
    entry->greenBits = (BYTE)green;
    entry->blueBits = (BYTE)blue;
    entry->alphaBits = (BYTE)alpha;
  }
  entry->used = 1;
}

// The order of the tests decides the wording, since one format can match several: palettes come
// first, then bump maps, luminance, FourCC codes and plain colour. Alpha is printed last, so a
// format with 5 bits per colour and 1 of alpha reads 5551.
static void WriteFormatLine(const D3DTTextureFormat* entry, const FourCCFormat* fourCC) {
  const DWORD flags = entry->pixelFormat.dwFlags;
  const int r = entry->redBits;
  const int g = entry->greenBits;
  const int b = entry->blueBits;
  const int a = entry->alphaBits;
  char line[96];
  if (entry->palettised4Bit) {
    snprintf(line, sizeof(line), "Enumerated texture Format : 4-bit Palettised\n");
  } else if (entry->palettised8Bit) {
    snprintf(line, sizeof(line), "Enumerated texture Format : 8-bit Palettised\n");
  } else if ((flags & DDPF_BUMPDUDV) && (flags & DDPF_BUMPLUMINANCE)) {
    snprintf(line, sizeof(line), "Enumerated texture Format : BumpMap %d%d%d\n", r, g, b);
  } else if (flags & DDPF_BUMPDUDV) {
    snprintf(line, sizeof(line), "Enumerated texture Format : BumpMap %d%d\n", r, g);
  } else if (entry->luminance && (flags & DDPF_ALPHAPIXELS)) {
    snprintf(line, sizeof(line), "Enumerated texture Format : Luminance %d%d\n", r, a);
  } else if (entry->luminance) {
    snprintf(line, sizeof(line), "Enumerated texture Format : Luminance %d\n", r);
  } else if (fourCC) {
    snprintf(line, sizeof(line), "%s", fourCC->line);
  } else if (a > 0) {
    snprintf(line, sizeof(line), "Enumerated texture Format : %d%d%d%d\n", r, g, b, a);
  } else {
    snprintf(line, sizeof(line), "Enumerated texture Format : %d%d%d\n", r, g, b);
  }
  OutputDebugStringA(line);
}

// Called by the device once per format. It returns D3DENUMRET_OK on all paths, so a format that is
// skipped or does not fit never cuts the enumeration short.
HRESULT CALLBACK D3DTTextureFormatCallback(LPDDPIXELFORMAT pixelFormat, LPVOID context) {
  if (!pixelFormat) {
    return D3DENUMRET_OK;
  }
  if (pixelFormat->dwFlags & kSkippedFormatFlags) {
    return D3DENUMRET_OK;
  }
  const FourCCFormat* fourCC = nullptr;
  if (pixelFormat->dwFlags & DDPF_FOURCC) {
    fourCC = FindFourCCFormat(pixelFormat->dwFourCC);
    if (!fourCC) {
      return D3DENUMRET_OK;
    }
  }
  // Called outside a listing, the count is -1: there is no slot to fill.
  if (d3dtTextureFormats.count < 0) {
    OutputDebugStringA("D3DTTextureFormatCallback : Texture formats are not being listed\n");
    return D3DENUMRET_OK;
  }

  D3DTTextureFormat entry;
  DescribeFormat(&entry, pixelFormat, fourCC);
  WriteFormatLine(&entry, fourCC);
  // With the table full, a format is still described on the debug output but not stored. The entry
  // is built in a local first, so nothing is written past the last slot.
  if (d3dtTextureFormats.count >= D3DT_MAX_TEXTURE_FORMATS) {
    OutputDebugStringA(kMaximumReached);
    return D3DENUMRET_OK;
  }
  d3dtTextureFormats.format[d3dtTextureFormats.count] = entry;
  d3dtTextureFormats.count++;
  // Reported as soon as the last slot is filled, even if no further format follows; any that do
  // repeat the message above.
  if (d3dtTextureFormats.count == D3DT_MAX_TEXTURE_FORMATS) {
    OutputDebugStringA(kMaximumReached);
  }
  return D3DENUMRET_OK;
}

int D3DTTextureListFormats(LPDIRECT3DDEVICE7 device) {
  memset(d3dtTextureFormats.format, 0, sizeof(d3dtTextureFormats.format));
  // Zero opens the table: the callback refuses to store while the count is negative, so this must
  // come before the enumeration.
  d3dtTextureFormats.count = 0;
  if (!device || FAILED(device->EnumTextureFormats(D3DTTextureFormatCallback, nullptr))) {
    OutputDebugStringA("D3DTTextureListFormats : Enumeration of texture formats failed.");
    // Formats stored before a failure may still lie in the array, but the negative count keeps a
    // partial list from being used.
    d3dtTextureFormats.count = -1;
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Choice
// ---------------------------------------------------------------------------

static int OpaqueDepth(const D3DTTextureFormat* entry) {
  // The -1 can never beat the starting depth of 0 in the search, so formats with alpha, and those
  // without DDPF_RGB such as FourCC ones, drop out without a test of their own.
  if (!(entry->pixelFormat.dwFlags & DDPF_RGB) || entry->alphaBits != 0) {
    return -1;
  }
  return entry->redBits + entry->greenBits + entry->blueBits;
}

// With 565 and 888 formats listed, the depths are 16 and 24: the result is 888 normally and 565
// when limitTo16Bits is set. Returns null, with a debug line, when nothing has been listed or
// nothing fits.
DDPIXELFORMAT* D3DTTextureBestOpaqueFormat(int limitTo16Bits) {
  if (d3dtTextureFormats.count < 0) {
    OutputDebugStringA(
        "D3DTTextureBestOpaqueFormat : Texture formats have not been enumerated yet.\n"
        "Please call D3DTTextureListFormats().\n");
    return nullptr;
  }
  // Palettised formats carry DDPF_RGB too, with no bits counted: starting from
  // depth 0 keeps them (and any other format without colour bits) out.
  int best = -1;
  int bestDepth = 0;
  for (int i = 0; i < d3dtTextureFormats.count; i++) {
    int depth = OpaqueDepth(&d3dtTextureFormats.format[i]);
    // The limit compares colour bits, not storage size; a depth of exactly 16 still passes.
    if (limitTo16Bits && depth > 16) {
      continue;
    }
    // Strictly deeper only: among equals the first listed stays.
    if (depth > bestDepth) {
      best = i;
      bestDepth = depth;
    }
  }
  if (best < 0) {
    OutputDebugStringA("D3DTTextureBestOpaqueFormat : No opaque format has been found\n");
    return nullptr;
  }
  // Points into the shared table rather than at a copy, so the next listing clears or replaces
  // what the caller holds. Copy it if it must outlive that.
  return &d3dtTextureFormats.format[best].pixelFormat;
}
