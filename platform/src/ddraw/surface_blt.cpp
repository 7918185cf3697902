// Blt: stretched copies and fills, through the clipper when one is set.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "clipper.h"
#include "core/desktop.h"
#include "dxcore/calls.h"
#include "dxcore/flag_text.h"
#include "dxcore/pixel_format.h"
#include "dxcore/rendering.h"
#include "surface.h"

namespace ddraw {
namespace {

constexpr DWORD kSupportedBltFlags =
    DDBLT_WAIT | DDBLT_ASYNC | DDBLT_DONOTWAIT | DDBLT_COLORFILL | DDBLT_DEPTHFILL;

bool emptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (emptyRect(r)) r = RECT{0, 0, 0, 0};
  return r;
}

bool inside(const RECT& r, LONG width, LONG height) {
  return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height;
}

void storePixel(uint8_t* p, uint32_t bytes, DWORD value) {
  for (uint32_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The source coordinate that feeds destination coordinate `d` of a stretch, taken
// at the centre of the destination pixel.
LONG sourceCoordinate(LONG d, LONG destStart, LONG destSize, LONG sourceStart, LONG sourceSize) {
  int64_t offset = (2 * static_cast<int64_t>(d - destStart) + 1) * sourceSize / (2 * static_cast<int64_t>(destSize));
  return sourceStart + static_cast<LONG>(offset);
}

// Copies `from` of a source into `dest` of `d`, only inside `area`, stretching
// where the sizes differ. The source's pixel (x, y) is at `base` + (y - originY)
// rows of `pitch` + (x - originX) pixels.
void copyRect(const MemoryView& d, const uint8_t* base, int32_t pitch, LONG originX, LONG originY, const RECT& dest,
              const RECT& from, const RECT& area) {
  const uint32_t bpp = d.bytesPerPixel;
  const LONG sw = from.right - from.left, sh = from.bottom - from.top;
  const LONG dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  for (LONG y = area.top; y < area.bottom; ++y) {
    const LONG sy = sourceCoordinate(y, dest.top, dh, from.top, sh);
    uint8_t* out = d.bits + static_cast<intptr_t>(y) * d.pitch;
    const uint8_t* in = base + static_cast<intptr_t>(sy - originY) * pitch;
    if (sw == dw) {
      const LONG sx = from.left + (area.left - dest.left);
      std::memcpy(out + static_cast<intptr_t>(area.left) * bpp, in + static_cast<intptr_t>(sx - originX) * bpp,
                  static_cast<size_t>(area.right - area.left) * bpp);
      continue;
    }
    for (LONG x = area.left; x < area.right; ++x) {
      const LONG sx = sourceCoordinate(x, dest.left, dw, from.left, sw);
      std::memcpy(out + static_cast<intptr_t>(x) * bpp, in + static_cast<intptr_t>(sx - originX) * bpp, bpp);
    }
  }
}

}  // namespace

HRESULT Surface::destinationRect(const RECT* requested, RECT& dest, RECT& clip, bool& clipped) {
  const RECT bounds{0, 0, static_cast<LONG>(width()), static_cast<LONG>(height())};
  dest = requested ? *requested : bounds;
  if (emptyRect(dest)) return DDERR_INVALIDRECT;
  clipped = clipper() != nullptr;
  if (!clipped) {
    if (!inside(dest, bounds.right, bounds.bottom)) return DDERR_INVALIDRECT;
    clip = dest;
    return DD_OK;
  }
  RECT visible{};
  if (!clipper()->clipRect(visible)) return DDERR_NOCLIPLIST;
  clip = intersect(visible, bounds);
  return DD_OK;
}

HRESULT Surface::fill(const RECT& dest, const RECT* clip, DWORD value) {
  MemoryView m = memory();
  if (m.bits == nullptr) return DDERR_SURFACELOST;
  RECT area = intersect(dest, clip ? *clip : dest);
  for (LONG y = area.top; y < area.bottom; ++y) {
    uint8_t* row = m.bits + static_cast<intptr_t>(y) * m.pitch;
    for (LONG x = area.left; x < area.right; ++x) storePixel(row + static_cast<intptr_t>(x) * m.bytesPerPixel, m.bytesPerPixel, value);
  }
  return DD_OK;
}

HRESULT Surface::copyFrom(Surface& source, const RECT& dest, const RECT& from, const RECT* clip) {
  MemoryView d = memory();
  MemoryView s = source.memory();
  if (d.bits == nullptr || s.bits == nullptr) return DDERR_SURFACELOST;
  if (d.bytesPerPixel != s.bytesPerPixel) return DDERR_UNSUPPORTEDFORMAT;
  const uint32_t bpp = d.bytesPerPixel;
  const RECT area = intersect(dest, clip ? *clip : dest);

  // A blit within one surface reads the source as it was before the blit.
  if (&source == this) {
    const LONG sw = from.right - from.left, sh = from.bottom - from.top;
    const size_t rowBytes = static_cast<size_t>(sw) * bpp;
    std::vector<uint8_t> copy(rowBytes * static_cast<size_t>(sh));
    for (LONG y = 0; y < sh; ++y)
      std::memcpy(copy.data() + rowBytes * static_cast<size_t>(y),
                  s.bits + static_cast<intptr_t>(from.top + y) * s.pitch + static_cast<intptr_t>(from.left) * bpp, rowBytes);
    copyRect(d, copy.data(), static_cast<int32_t>(rowBytes), from.left, from.top, dest, from, area);
    return DD_OK;
  }
  copyRect(d, s.bits, s.pitch, 0, 0, dest, from, area);
  return DD_OK;
}

// A frame blitted to the screen while a device still draws it, at its own size:
// the copy into the screen memory is queued behind that drawing and the program
// goes on with its next frame at once, as with a driver that renders ahead. The
// screen is settled (the copy waited for, then shown) before anyone else touches
// its memory (see platform::desktop::presentLater).
HRESULT Surface::presentBehindDrawing(Surface& source, const RECT& dest, const RECT& from, const RECT& clip) {
  // The frame before this one is shown first: one frame at most waits.
  platform::desktop::settleScreen();
  MemoryView s = source.memory();
  MemoryView d = memory();
  if (d.bits == nullptr || s.bits == nullptr) return DDERR_SURFACELOST;
  if (d.bytesPerPixel != s.bytesPerPixel) return DDERR_UNSUPPORTEDFORMAT;
  const RECT area = intersect(dest, clip);
  std::function<void()> drawn = [] {};
  if (!emptyRect(area)) {
    const uint32_t bpp = s.bytesPerPixel;
    const LONG sx = from.left + (area.left - dest.left), sy = from.top + (area.top - dest.top);
    const dxcore::PixelRows rows{s.bits + static_cast<intptr_t>(sy) * s.pitch + static_cast<intptr_t>(sx) * bpp, s.pitch,
                                 static_cast<uint32_t>(area.right - area.left),
                                 static_cast<uint32_t>(area.bottom - area.top), bpp};
    uint8_t* to = d.bits + static_cast<intptr_t>(area.top) * d.pitch + static_cast<intptr_t>(area.left) * bpp;
    drawn = dxcore::copyWhenRendered(rows, to, d.pitch);
  }
  platform::desktop::presentLater(std::move(drawn));
  return DD_OK;
}

HRESULT Surface::Blt(LPRECT destRect, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags, LPDDBLTFX fx) {
  std::string args;
  if (dxcore::formatting())
    args = dxcore::text::rect(destRect) + " <- " + (source ? dxcore::text::rect(sourceRect) : "none") + " " +
           dxcore::text::bltFlags(flags);
  return dxcore::traced("IDirectDrawSurface7::Blt", std::move(args), [&] {
    noticeModeChange();
    if (flags & ~kSupportedBltFlags) return DDERR_UNSUPPORTED;
    const DWORD fillFlags = flags & (DDBLT_COLORFILL | DDBLT_DEPTHFILL);
    if (fillFlags == (DDBLT_COLORFILL | DDBLT_DEPTHFILL)) return DDERR_INVALIDPARAMS;
    if (lost_) return DDERR_SURFACELOST;
    if (locked_) return DDERR_SURFACEBUSY;

    RECT dest{}, clip{};
    bool clipped = false;
    if (HRESULT hr = destinationRect(destRect, dest, clip, clipped); hr != DD_OK) return hr;

    HRESULT result = DD_OK;
    if (fillFlags != 0) {
      if (fx == nullptr || fx->dwSize != sizeof(DDBLTFX)) return DDERR_INVALIDPARAMS;
      const bool depth = fillFlags == DDBLT_DEPTHFILL;
      if (depth != (role_ == Role::ZBuffer)) return DDERR_INVALIDPARAMS;
      dxcore::finishAllRendering();
      result = fill(dest, &clip, depth ? fx->dwFillDepth : fx->dwFillColor);
    } else {
      Surface* src = Surface::from(source);
      if (src == nullptr) return DDERR_INVALIDPARAMS;
      if (src->lost_) return DDERR_SURFACELOST;
      if (src->locked_) return DDERR_SURFACEBUSY;
      // Converting between pixel formats is not something this layer does.
      if (!dxcore::samePixelFormat(src->format(), format())) return DDERR_UNSUPPORTEDFORMAT;
      const RECT from =
          sourceRect ? *sourceRect : RECT{0, 0, static_cast<LONG>(src->width()), static_cast<LONG>(src->height())};
      if (emptyRect(from) || !inside(from, static_cast<LONG>(src->width()), static_cast<LONG>(src->height())))
        return DDERR_INVALIDRECT;
      const bool sameSize =
          from.right - from.left == dest.right - dest.left && from.bottom - from.top == dest.bottom - dest.top;
      if (isScreen() && !src->isScreen() && sameSize && dxcore::renderingBehindProgram())
        return presentBehindDrawing(*src, dest, from, clip);
      dxcore::finishAllRendering();
      result = copyFrom(*src, dest, from, &clip);
    }
    if (result == DD_OK && isScreen()) platform::desktop::framePresented();
    return result;
  });
}

}  // namespace ddraw
