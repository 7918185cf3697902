// Pixel formats for the texture-format tests, written as a driver reports them.
#pragma once

#include <cstring>

#include "platform/dx7.h"

namespace texture_formats_test {

// Builds DDPIXELFORMAT values for the tests, from 16-bit RGB to palettised, luminance, bump and
// FourCC formats. Format zeroes the structure and fills in its size, flags, masks and code, and
// FourCC calls it with everything but the code left at zero. The constants are made once through
// these two and shared as read-only values.
inline DDPIXELFORMAT Format(DWORD flags, DWORD bitCount, DWORD red, DWORD green, DWORD blue, DWORD alpha,
                            DWORD fourCC = 0) {
  DDPIXELFORMAT format;
  memset(&format, 0, sizeof(format));
  format.dwSize = sizeof(format);
  format.dwFlags = flags;
  format.dwFourCC = fourCC;
  // DirectDraw keeps these members in unions, so the same assignments serve the other kinds: the
  // "red" mask 0xFF of kL8 is its luminance mask, and the "blue" mask 0xFC00 of kL6V5U5 is its
  // bump luminance mask.
  format.dwRGBBitCount = bitCount;
  format.dwRBitMask = red;
  format.dwGBitMask = green;
  format.dwBBitMask = blue;
  format.dwRGBAlphaBitMask = alpha;
  return format;
}

inline DDPIXELFORMAT FourCC(DWORD code) { return Format(DDPF_FOURCC, 0, 0, 0, 0, 0, code); }

const DWORD kRgbAlpha = DDPF_RGB | DDPF_ALPHAPIXELS;

inline const DDPIXELFORMAT kR5G6B5 = Format(DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0);
inline const DDPIXELFORMAT kX1R5G5B5 = Format(DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F, 0);
// Same colour masks as kX1R5G5B5; just the alpha flag and the mask 0x8000 tell the two apart.
inline const DDPIXELFORMAT kA1R5G5B5 = Format(kRgbAlpha, 16, 0x7C00, 0x03E0, 0x001F, 0x8000);
inline const DDPIXELFORMAT kA4R4G4B4 = Format(kRgbAlpha, 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
inline const DDPIXELFORMAT kR8G8B8 = Format(DDPF_RGB, 24, 0xFF0000, 0xFF00, 0xFF, 0);
inline const DDPIXELFORMAT kX8R8G8B8 = Format(DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0);
inline const DDPIXELFORMAT kA8R8G8B8 = Format(kRgbAlpha, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
// Palettised formats set DDPF_RGB too, with all masks zero, so code that looks at that flag must
// also look at the palette flags.
inline const DDPIXELFORMAT kP8 = Format(DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0);
inline const DDPIXELFORMAT kP4 = Format(DDPF_RGB | DDPF_PALETTEINDEXED4, 4, 0, 0, 0, 0);
inline const DDPIXELFORMAT kL8 = Format(DDPF_LUMINANCE, 8, 0xFF, 0, 0, 0);
inline const DDPIXELFORMAT kA4L4 = Format(DDPF_LUMINANCE | DDPF_ALPHAPIXELS, 8, 0x0F, 0, 0, 0xF0);
inline const DDPIXELFORMAT kV8U8 = Format(DDPF_BUMPDUDV, 16, 0x00FF, 0xFF00, 0, 0);
inline const DDPIXELFORMAT kL6V5U5 = Format(DDPF_BUMPDUDV | DDPF_BUMPLUMINANCE, 16, 0x001F, 0x03E0, 0xFC00, 0);
inline const DDPIXELFORMAT kDXT1 = FourCC(MAKEFOURCC('D', 'X', 'T', '1'));
inline const DDPIXELFORMAT kDXT5 = FourCC(MAKEFOURCC('D', 'X', 'T', '5'));
inline const DDPIXELFORMAT kYUY2 = FourCC(MAKEFOURCC('Y', 'U', 'Y', '2'));
inline const DDPIXELFORMAT kUYVY = FourCC(MAKEFOURCC('U', 'Y', 'V', 'Y'));

}  // namespace texture_formats_test
