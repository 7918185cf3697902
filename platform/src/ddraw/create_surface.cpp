// CreateSurface: checks a description, places the surface in memory and makes it.
#include <vector>

#include "core/desktop.h"
#include "direct_draw.h"
#include "dxcore/calls.h"
#include "dxcore/flag_text.h"
#include "dxcore/pixel_format.h"
#include "surface.h"

namespace ddraw {
namespace {

// Turns a surface description into a surface in stages: CreateSurface rejects bad arguments and
// capability bits, then hands the description to the primary or the off-screen path. Both paths
// fill a SurfaceSetup and pass it to Surface::create, with charge naming the video memory already
// taken from the driver for that surface. A primary surface takes its size and format from the
// screen, and in the exclusive mode it becomes a front buffer with its back buffers. An off-screen
// surface first gets its format from chooseFormat and then its memory from placeInMemory.
constexpr DWORD kMaxSide = 16384;
constexpr DWORD kMaxBackBuffers = 8;
// System memory is not described by the machine; a surface this big is refused
// as the allocation a 1999 machine could not make.
constexpr uint64_t kMaxSystemSurfaceBytes = 256ull << 20;

constexpr DWORD kUnsupportedCaps = DDSCAPS_OVERLAY | DDSCAPS_PALETTE | DDSCAPS_MIPMAP | DDSCAPS_VIDEOPORT |
                                   DDSCAPS_OWNDC | DDSCAPS_LIVEVIDEO | DDSCAPS_HWCODEC | DDSCAPS_MODEX;
// These bits belong to a flipping chain: createPrimary refuses them outside the exclusive mode and
// createOffscreen refuses them outright.
constexpr DWORD kChainCaps = DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_BACKBUFFER | DDSCAPS_FRONTBUFFER;
constexpr DWORD kVideoPlacement = DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
constexpr DWORD kManaged = DDSCAPS2_TEXTUREMANAGE | DDSCAPS2_D3DTEXTUREMANAGE;

uint64_t bytesFor(uint32_t width, uint32_t height, uint32_t bits) {
  // Widened to 64 bits before multiplying: 16384 x 16384 at 32 bits is 2^33 bits, which would
  // overflow 32-bit arithmetic before the division brings it down to 1073741824 bytes.
  return static_cast<uint64_t>(width) * height * bits / 8;
}

// One matching device is enough, so the format may be one that another device of the same driver
// does not list.
bool listedZFormat(const platform::DriverSpec& spec, const DDPIXELFORMAT& format) {
  for (const auto& device : spec.devices)
    for (const auto& z : device.zBufferFormats)
      if (dxcore::samePixelFormat(dxcore::toPixelFormat(z), format)) return true;
  return false;
}

bool listedTextureFormat(const platform::DriverSpec& spec, const DDPIXELFORMAT& format) {
  for (const auto& device : spec.devices)
    for (const auto& t : device.textureFormats)
      if (dxcore::samePixelFormat(dxcore::toPixelFormat(t), format)) return true;
  return false;
}

HRESULT checkCaps(const DDSCAPS2& caps) {
  if (caps.dwCaps & kUnsupportedCaps) return DDERR_UNSUPPORTED;
  if (caps.dwCaps2 & DDSCAPS2_CUBEMAP) return DDERR_UNSUPPORTED;
  if (caps.dwCaps & DDSCAPS_NONLOCALVIDMEM) return DDERR_NONONLOCALVIDMEM;
  if ((caps.dwCaps & DDSCAPS_SYSTEMMEMORY) && (caps.dwCaps & DDSCAPS_VIDEOMEMORY)) return DDERR_INVALIDCAPS;
  // A managed surface must be a texture, and it may name neither memory because placeInMemory
  // decides where it lives.
  if (caps.dwCaps2 & kManaged) {
    if (!(caps.dwCaps & DDSCAPS_TEXTURE)) return DDERR_INVALIDCAPS;
    if (caps.dwCaps & (DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY)) return DDERR_INVALIDCAPS;
  }
  return DD_OK;
}

}  // namespace

HRESULT DirectDraw::CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface, IUnknown* outer) {
  return dxcore::traced("IDirectDraw7::CreateSurface", dxcore::text::surfaceDesc(desc), [&] {
    if (surface == nullptr) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (outer != nullptr) return DXCORE_CLASS_E_NOAGGREGATION;
    if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    // Zero means that no SetCooperativeLevel call has succeeded yet, since the flags it stores
    // contain DDSCL_NORMAL or DDSCL_EXCLUSIVE.
    if (cooperativeFlags_ == 0) return DDERR_NOCOOPERATIVELEVELSET;
    // Surfaces in the program's own memory are not offered.
    if (desc->dwFlags & DDSD_LPSURFACE) return DDERR_UNSUPPORTED;
    // Surfaces hit by a mode change made elsewhere give their video memory back here, before any
    // is taken for the new one.
    noticeModeChange();
    // Without DDSD_CAPS the caller's ddsCaps is ignored and the request goes to createOffscreen as
    // one with no capabilities.
    const DDSCAPS2 caps = (desc->dwFlags & DDSD_CAPS) ? desc->ddsCaps : DDSCAPS2{};
    if (HRESULT hr = checkCaps(caps); hr != DD_OK) return hr;
    Surface* made = nullptr;
    HRESULT hr = (caps.dwCaps & DDSCAPS_PRIMARYSURFACE) ? createPrimary(*desc, &made) : createOffscreen(*desc, &made);
    *surface = made;
    return hr;
  });
}

// ---------------------------------------------------------------------------
// Primary surfaces
// ---------------------------------------------------------------------------

HRESULT DirectDraw::createPrimary(const DDSURFACEDESC2& desc, Surface** out) {
  const DWORD caps = desc.ddsCaps.dwCaps;
  if (desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT)) return DDERR_INVALIDPARAMS;
  if (caps & (DDSCAPS_SYSTEMMEMORY | DDSCAPS_TEXTURE | DDSCAPS_ZBUFFER | DDSCAPS_OFFSCREENPLAIN))
    return DDERR_INVALIDCAPS;
  // Tested before the existing primary, so a windowed request for a flipping chain gets
  // DDERR_NOEXCLUSIVEMODE even when a primary is already there.
  if (!exclusive() && (caps & kChainCaps)) return DDERR_NOEXCLUSIVEMODE;
  if (primary_ != nullptr) return DDERR_PRIMARYSURFACEALREADYEXISTS;
  if (exclusive()) return createFlippingChain(desc, out);
  SurfaceSetup setup;
  setup.role = Role::WindowPrimary;
  setup.placement = Placement::Video;
  setup.caps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VISIBLE | kVideoPlacement | (caps & DDSCAPS_3DDEVICE);
  const ScreenMode mode = currentScreenMode();
  setup.format = dxcore::screenPixelFormat(mode.bitsPerPixel);
  setup.width = mode.width;
  setup.height = mode.height;
  if (HRESULT hr = Surface::create(this, setup, out); hr != DD_OK) return hr;
  primaryCreated(*out);
  return DD_OK;
}

// The front buffer is the screen in the exclusive mode: it and the back buffers
// take video memory (on the primary display, the desktop's memory is the
// program's while it holds the display).
HRESULT DirectDraw::createFlippingChain(const DDSURFACEDESC2& desc, Surface** out) {
  const DWORD caps = desc.ddsCaps.dwCaps;
  DWORD backCount = 0;
  // A flipping request needs DDSCAPS_COMPLEX and a count from 1 to 8. Without DDSCAPS_FLIP the
  // result is a lone front buffer: a count of 0 is accepted, but a nonzero count or another chain
  // bit is not.
  if (caps & DDSCAPS_FLIP) {
    if (!(caps & DDSCAPS_COMPLEX)) return DDERR_INVALIDCAPS;
    if (!(desc.dwFlags & DDSD_BACKBUFFERCOUNT) || desc.dwBackBufferCount == 0) return DDERR_INVALIDPARAMS;
    if (desc.dwBackBufferCount > kMaxBackBuffers) return DDERR_INVALIDPARAMS;
    backCount = desc.dwBackBufferCount;
  } else if ((caps & (DDSCAPS_COMPLEX | DDSCAPS_BACKBUFFER | DDSCAPS_FRONTBUFFER)) ||
             ((desc.dwFlags & DDSD_BACKBUFFERCOUNT) && desc.dwBackBufferCount != 0)) {
    return DDERR_INVALIDCAPS;
  }
  const ScreenMode mode = currentScreenMode();
  const DDPIXELFORMAT format = dxcore::screenPixelFormat(mode.bitsPerPixel);
  const uint64_t bufferBytes = bytesFor(mode.width, mode.height, mode.bitsPerPixel);
  // The whole chain is taken at once, so it fits or fails before any surface exists. At 640x480
  // and 16 bits a buffer is 614400 bytes, and a front with two back buffers takes 1843200.
  if (!driver_->take(Pool::Local, bufferBytes * (backCount + 1))) return DDERR_OUTOFVIDEOMEMORY;

  const DWORD shared = (caps & (DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE)) | kVideoPlacement;
  SurfaceSetup front;
  front.role = Role::FrontBuffer;
  front.placement = Placement::Video;
  front.caps.dwCaps = shared | DDSCAPS_PRIMARYSURFACE | DDSCAPS_VISIBLE | (backCount ? DDSCAPS_FRONTBUFFER : 0);
  front.format = format;
  front.width = mode.width;
  front.height = mode.height;
  front.charge = bufferBytes;

  std::vector<Surface*> backs;
  for (DWORD i = 0; i < backCount; ++i) {
    SurfaceSetup back = front;
    back.role = Role::BackBuffer;
    // Only the first back buffer is marked DDSCAPS_BACKBUFFER; the others carry just the shared
    // bits.
    back.caps.dwCaps = shared | (i == 0 ? DDSCAPS_BACKBUFFER : 0);
    back.charge = bufferBytes;
    Surface* made = nullptr;
    if (HRESULT hr = Surface::create(this, back, &made); hr != DD_OK) {
      for (Surface* b : backs) b->Release();
      // This counts on the released buffers and the failed create to settle their own charges.
      // With three back buffers and a failure at i = 1, four shares were taken: one goes with the
      // released buffer, one with the failed create, and the two given back here belong to the
      // front and the last back buffer.
      driver_->give(Pool::Local, bufferBytes * (backCount - i));  // the front buffer's and the rest
      return hr;
    }
    backs.push_back(made);
  }
  // By now every back buffer owns its share and the front's is in its setup, so the failure path
  // releases the backs without a give of its own.
  if (HRESULT hr = Surface::create(this, front, out); hr != DD_OK) {
    for (Surface* b : backs) b->Release();
    return hr;
  }
  // The chain is linked and the primary recorded only once all its surfaces exist, so a failed
  // attempt leaves primary_ null and does not block the next one.
  Surface::linkChain(*out, std::move(backs));
  primaryCreated(*out);
  return DD_OK;
}

// ---------------------------------------------------------------------------
// Off-screen surfaces, textures and Z-buffers
// ---------------------------------------------------------------------------

HRESULT DirectDraw::chooseFormat(const DDSURFACEDESC2& desc, DDPIXELFORMAT& format) const {
  const bool zBuffer = desc.ddsCaps.dwCaps & DDSCAPS_ZBUFFER;
  if (desc.dwFlags & DDSD_PIXELFORMAT) {
    format = desc.ddpfPixelFormat;
    // The size is set here whatever the caller left in the field, as it is not checked on the way
    // in.
    format.dwSize = sizeof(DDPIXELFORMAT);
  } else if (zBuffer) {
    return DDERR_INVALIDPIXELFORMAT;
  } else {
    format = dxcore::screenPixelFormat(currentScreenMode().bitsPerPixel);
  }
  // Catches both mismatches: a Z-buffer request with a colour format, and a depth format without
  // DDSCAPS_ZBUFFER.
  if (zBuffer != dxcore::isZBufferFormat(format)) return DDERR_INVALIDPIXELFORMAT;
  if (zBuffer) return listedZFormat(driver_->spec(), format) ? DD_OK : DDERR_INVALIDPIXELFORMAT;
  if (dxcore::storageBytesPerPixel(format) == 0) return DDERR_UNSUPPORTEDFORMAT;
  // One of three grounds is enough: the rasteriser knows the format, a device lists it for
  // textures, or it is the screen's own.
  const bool known = dxcore::rasterFormat(format) != raster::Format::Unknown ||
                     listedTextureFormat(driver_->spec(), format) ||
                     dxcore::samePixelFormat(format, dxcore::screenPixelFormat(currentScreenMode().bitsPerPixel));
  return known ? DD_OK : DDERR_INVALIDPIXELFORMAT;
}

HRESULT DirectDraw::placeInMemory(SurfaceSetup& setup, DWORD caps, DWORD caps2) {
  setup.pool = driver_->poolFor(caps);
  const uint64_t bytes = setup.charge;
  // The price is moved out of charge, which is set again only after a successful take. A surface
  // in system memory therefore holds no claim on the video pool.
  setup.charge = 0;
  if (caps2 & kManaged) {
    // The texture manager keeps a copy in system memory and uses video memory
    // while there is room for it.
    setup.placement = Placement::Managed;
    // A refused take is no error for a managed texture; it is still created, with a charge of 0.
    if (driver_->take(setup.pool, bytes)) setup.charge = bytes;
    return DD_OK;
  }
  const bool wantVideo = caps & DDSCAPS_VIDEOMEMORY;
  // When the caller names no memory, video memory is tried first and system memory is the
  // fallback. Naming DDSCAPS_VIDEOMEMORY turns a refused take into an error instead.
  if (!(caps & DDSCAPS_SYSTEMMEMORY) && driver_->take(setup.pool, bytes)) {
    setup.placement = Placement::Video;
    setup.charge = bytes;
    setup.caps.dwCaps |= kVideoPlacement;
    return DD_OK;
  }
  if (wantVideo) return DDERR_OUTOFVIDEOMEMORY;
  // The limit itself is allowed: 8192 x 8192 at 32 bits is exactly 256 MiB and passes.
  if (bytes > kMaxSystemSurfaceBytes) return DDERR_OUTOFMEMORY;
  setup.placement = Placement::System;
  setup.caps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
  return DD_OK;
}

HRESULT DirectDraw::createOffscreen(const DDSURFACEDESC2& desc, Surface** out) {
  DDSCAPS2 caps = (desc.dwFlags & DDSD_CAPS) ? desc.ddsCaps : DDSCAPS2{};
  if (caps.dwCaps & kChainCaps) return DDERR_INVALIDCAPS;
  if ((caps.dwCaps & DDSCAPS_ZBUFFER) && (caps.dwCaps & (DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE | DDSCAPS_OFFSCREENPLAIN)))
    return DDERR_INVALIDCAPS;
  if ((desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
  if (desc.dwWidth == 0 || desc.dwHeight == 0) return DDERR_INVALIDPARAMS;
  if (desc.dwWidth > kMaxSide) return DDERR_TOOBIGWIDTH;
  if (desc.dwHeight > kMaxSide) return DDERR_TOOBIGHEIGHT;
  if (!(caps.dwCaps & (DDSCAPS_TEXTURE | DDSCAPS_ZBUFFER | DDSCAPS_3DDEVICE))) caps.dwCaps |= DDSCAPS_OFFSCREENPLAIN;

  SurfaceSetup setup;
  if (HRESULT hr = chooseFormat(desc, setup.format); hr != DD_OK) return hr;
  setup.role = (caps.dwCaps & DDSCAPS_ZBUFFER) ? Role::ZBuffer : Role::Plain;
  setup.width = desc.dwWidth;
  setup.height = desc.dwHeight;
  setup.caps = caps;
  // The requested placement bits are dropped because placeInMemory adds those of the memory it
  // really chose. It reads the request from caps, which still has them.
  setup.caps.dwCaps &= ~(DDSCAPS_SYSTEMMEMORY | kVideoPlacement);
  // Until placeInMemory runs, charge is only the price; no memory has been taken yet.
  setup.charge = bytesFor(desc.dwWidth, desc.dwHeight, dxcore::reportedBitCount(setup.format));
  if (HRESULT hr = placeInMemory(setup, caps.dwCaps, caps.dwCaps2); hr != DD_OK) return hr;
  return Surface::create(this, setup, out);
}

}  // namespace ddraw
