// Pixel-format conversions.
#include "pixel_format.h"

namespace dxcore {

// Builds DDPIXELFORMAT values from a machine description or a screen depth, compares them, and
// maps them to the rasterizer's formats and to storage sizes. DDPIXELFORMAT overlays its fields:
// the Z-buffer depth shares storage with dwRGBBitCount, and the Z and stencil fields with the
// colour masks, so dwFlags decides how a value is to be read. For that reason rasterFormat() tests
// the Z-buffer flag first and then passes the format to depthFormat() or colourFormat(). Both
// demand exact masks and answer Unknown for any other layout.
DDPIXELFORMAT toPixelFormat(const platform::PixelFormatSpec& spec) {
  DDPIXELFORMAT f{};
  f.dwSize = sizeof(DDPIXELFORMAT);
  f.dwFlags = spec.flags;
  f.dwFourCC = spec.fourCC;
  f.dwRGBBitCount = spec.bitCount;
  f.dwRBitMask = spec.redMask;
  f.dwGBitMask = spec.greenMask;
  f.dwBBitMask = spec.blueMask;
  f.dwRGBAlphaBitMask = spec.alphaMask;
  return f;
}

DDPIXELFORMAT screenPixelFormat(uint32_t bitsPerPixel) {
  DDPIXELFORMAT f{};
  f.dwSize = sizeof(DDPIXELFORMAT);
  f.dwFlags = DDPF_RGB;
  f.dwRGBBitCount = bitsPerPixel;
  switch (bitsPerPixel) {
    // The masks stay zero from the initialisation above, since a palettised pixel is an index and
    // has no colour bits.
    case 8:
      f.dwFlags |= DDPF_PALETTEINDEXED8;
      break;
    case 16:
      f.dwRBitMask = 0xF800;
      f.dwGBitMask = 0x07E0;
      f.dwBBitMask = 0x001F;
      break;
    // 24 and 32 bits share these masks and differ just in dwRGBBitCount; any other depth also ends
    // here.
    default:
      f.dwRBitMask = 0xFF0000;
      f.dwGBitMask = 0x00FF00;
      f.dwBBitMask = 0x0000FF;
      break;
  }
  return f;
}

bool samePixelFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b) {
  if (a.dwFlags != b.dwFlags || a.dwRGBBitCount != b.dwRGBBitCount) return false;
  // dwFourCC counts just when the flag says it is in use, so leftover values there do not make two
  // formats differ.
  if ((a.dwFlags & DDPF_FOURCC) && a.dwFourCC != b.dwFourCC) return false;
  return a.dwRBitMask == b.dwRBitMask && a.dwGBitMask == b.dwGBitMask && a.dwBBitMask == b.dwBBitMask &&
         a.dwRGBAlphaBitMask == b.dwRGBAlphaBitMask;
}

bool isZBufferFormat(const DDPIXELFORMAT& f) { return (f.dwFlags & DDPF_ZBUFFER) != 0; }

bool hasStencil(const DDPIXELFORMAT& f) {
  return isZBufferFormat(f) && (f.dwFlags & DDPF_STENCILBUFFER) && f.dwStencilBitDepth > 0;
}

namespace {

raster::Format depthFormat(const DDPIXELFORMAT& f) {
  const DWORD bits = f.dwZBufferBitDepth, z = f.dwZBitMask;
  // The one stencil layout accepted has depth in the upper 24 bits and stencil in the low 8.
  if (hasStencil(f)) return (bits == 32 && z == 0xFFFFFF00u && f.dwStencilBitMask == 0xFFu) ? raster::Format::Z24S8 : raster::Format::Unknown;
  if (bits == 16 && z == 0xFFFFu) return raster::Format::Z16;
  // A 24-bit depth buffer is taken as Z24X8 too, which matches the 4 bytes that
  // storageBytesPerPixel() gives it.
  if ((bits == 24 || bits == 32) && z == 0x00FFFFFFu) return raster::Format::Z24X8;
  if (bits == 32 && z == 0xFFFFFFFFu) return raster::Format::Z32;
  return raster::Format::Unknown;
}

raster::Format colourFormat(const DDPIXELFORMAT& f) {
  // DDPF_ALPHAPIXELS is the one flag allowed beside DDPF_RGB, so the 8-bit format of
  // screenPixelFormat() is Unknown because of its palette flag.
  if ((f.dwFlags & ~DDPF_ALPHAPIXELS) != DDPF_RGB) return raster::Format::Unknown;
  const bool alpha = (f.dwFlags & DDPF_ALPHAPIXELS) != 0;
  // An alpha mask without DDPF_ALPHAPIXELS is ignored: 32 bits with alpha mask 0xFF000000 but no
  // flag gives X8R8G8B8.
  const DWORD r = f.dwRBitMask, g = f.dwGBitMask, b = f.dwBBitMask, a = alpha ? f.dwRGBAlphaBitMask : 0;
  switch (f.dwRGBBitCount) {
    case 16:
      if (r == 0xF800 && g == 0x07E0 && b == 0x001F && a == 0) return raster::Format::R5G6B5;
      if (r == 0x7C00 && g == 0x03E0 && b == 0x001F && a == 0) return raster::Format::X1R5G5B5;
      if (r == 0x7C00 && g == 0x03E0 && b == 0x001F && a == 0x8000) return raster::Format::A1R5G5B5;
      if (r == 0x0F00 && g == 0x00F0 && b == 0x000F && a == 0xF000) return raster::Format::A4R4G4B4;
      break;
    case 24:
      if (r == 0xFF0000 && g == 0xFF00 && b == 0xFF && a == 0) return raster::Format::R8G8B8;
      break;
    case 32:
      if (r == 0xFF0000 && g == 0xFF00 && b == 0xFF && a == 0) return raster::Format::X8R8G8B8;
      if (r == 0xFF0000 && g == 0xFF00 && b == 0xFF && a == 0xFF000000u) return raster::Format::A8R8G8B8;
      break;
    default:
      break;
  }
  return raster::Format::Unknown;
}

}  // namespace

raster::Format rasterFormat(const DDPIXELFORMAT& f) {
  return isZBufferFormat(f) ? depthFormat(f) : colourFormat(f);
}

uint32_t reportedBitCount(const DDPIXELFORMAT& f) { return f.dwRGBBitCount; }

uint32_t storageBytesPerPixel(const DDPIXELFORMAT& f) {
  if ((f.dwFlags & DDPF_FOURCC) && !(f.dwFlags & (DDPF_RGB | DDPF_ZBUFFER))) return 0;
  const uint32_t bits = f.dwRGBBitCount;
  if (isZBufferFormat(f) && bits == 24) return 4;
  // Sizes that are not whole bytes have no answer: 15 bits give 0, while 16 give 2 and 24-bit RGB
  // gives 3.
  if (bits == 0 || bits > 32 || bits % 8 != 0) return 0;
  return bits / 8;
}

DWORD bitDepthFlag(uint32_t bits) {
  switch (bits) {
    case 1: return DDBD_1;
    case 2: return DDBD_2;
    case 4: return DDBD_4;
    case 8: return DDBD_8;
    case 16: return DDBD_16;
    case 24: return DDBD_24;
    case 32: return DDBD_32;
    default: return 0;
  }
}

}  // namespace dxcore
