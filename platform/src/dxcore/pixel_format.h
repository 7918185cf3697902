// Pixel formats: the machine description's, DirectDraw's DDPIXELFORMAT and the
// rasterizer's Format, and the sizes a surface of each takes.
#pragma once

#include <cstdint>

#include "platform/dx7.h"
#include "platform/machine.h"
#include "raster/raster.h"

namespace dxcore {

DDPIXELFORMAT toPixelFormat(const platform::PixelFormatSpec& spec);
// The format of a screen (or display mode) of `bitsPerPixel`: 8 palettised,
// 16 as 5-6-5, 24 and 32 as 8-8-8.
DDPIXELFORMAT screenPixelFormat(uint32_t bitsPerPixel);

// Same layout: flags, FourCC, bit count and masks.
bool samePixelFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b);

// The rasterizer's name for a format, Unknown when it cannot read or write it.
raster::Format rasterFormat(const DDPIXELFORMAT& format);

// Bytes one pixel takes in memory (24-bit Z-buffers are kept in 32 bits); 0 for a
// format whose size is not known (FourCC codes).
uint32_t storageBytesPerPixel(const DDPIXELFORMAT& format);
// The bit count the format reports: the RGB, luminance or Z-buffer bit depth.
uint32_t reportedBitCount(const DDPIXELFORMAT& format);

bool isZBufferFormat(const DDPIXELFORMAT& format);
bool hasStencil(const DDPIXELFORMAT& format);

// DDBD_* for a bit count (0 when there is none).
DWORD bitDepthFlag(uint32_t bits);

}  // namespace dxcore
