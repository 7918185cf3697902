// What a driver says it can do, and how much video memory it has left.
#include <cstring>

#include "direct_draw.h"
#include "dxcore/calls.h"
#include "dxcore/flag_text.h"

namespace ddraw {
namespace {

// Answers capability and video memory queries. GetCaps fills one record from the driver's spec and
// memory pools and another, fixed one for software emulation, both starting from a zeroed
// structure and sharing the blit and surface bits below. GetAvailableVidMem picks a pool from the
// surface caps and reports its total and free bytes.
constexpr DWORD kBltCaps = DDCAPS_BLT | DDCAPS_BLTCOLORFILL | DDCAPS_BLTDEPTHFILL | DDCAPS_BLTSTRETCH |
                           DDCAPS_CANCLIP | DDCAPS_CANCLIPSTRETCHED | DDCAPS_CANBLTSYSMEM;

// Leaves out the video memory bits, which describeDriverCaps adds and the emulation record goes
// without.
constexpr DWORD kSurfaceCaps = DDSCAPS_BACKBUFFER | DDSCAPS_COMPLEX | DDSCAPS_FLIP | DDSCAPS_FRONTBUFFER |
                               DDSCAPS_OFFSCREENPLAIN | DDSCAPS_PRIMARYSURFACE | DDSCAPS_SYSTEMMEMORY |
                               DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE | DDSCAPS_VISIBLE | DDSCAPS_ZBUFFER;

// One hardware device is enough for the whole driver to report DDCAPS_3D.
bool hasHardwareDevice(const platform::DriverSpec& spec) {
  for (const auto& device : spec.devices)
    if (device.hardware) return true;
  return false;
}

// Merges the depth flags of all devices: one with DDBD_16 (0x400) and one with DDBD_24 (0x200)
// give 0x600. A depth listed here may thus be missing on a particular device.
DWORD zBufferDepths(const platform::DriverSpec& spec) {
  DWORD depths = 0;
  for (const auto& device : spec.devices) depths |= device.zBufferBitDepths;
  return depths;
}

// Clearing also wipes the caller's dwSize, so it is set again; fields not filled later read as
// zero.
void startCaps(DDCAPS& caps) {
  std::memset(&caps, 0, sizeof caps);
  caps.dwSize = sizeof caps;
}

}  // namespace

void describeDriverCaps(const Driver& driver, DDCAPS& caps) {
  const auto& spec = driver.spec();
  startCaps(caps);
  caps.dwCaps = kBltCaps | (hasHardwareDevice(spec) ? DDCAPS_3D : 0) | (spec.primary ? DDCAPS_GDI : 0);
  caps.dwCaps2 = DDCAPS2_NOPAGELOCKREQUIRED | DDCAPS2_WIDESURFACES | DDCAPS2_CANMANAGETEXTURE |
                 (spec.canRenderWindowed ? DDCAPS2_CANRENDERWINDOWED : 0) |
                 (spec.flipNoVsync ? DDCAPS2_FLIPNOVSYNC : 0);
  caps.dwZBufferBitDepths = zBufferDepths(spec);
  caps.dwVidMemTotal = static_cast<DWORD>(driver.total(Pool::Local));
  caps.dwVidMemFree = static_cast<DWORD>(driver.available(Pool::Local));
  caps.dwSVBCaps = kBltCaps;
  caps.dwVSBCaps = kBltCaps;
  caps.dwSSBCaps = kBltCaps;
  caps.ddsOldCaps.dwCaps = kSurfaceCaps | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
  // The old and the new surface caps must agree, as programs may read either.
  caps.ddsCaps.dwCaps = caps.ddsOldCaps.dwCaps;
  caps.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
}

// Sets no 3D bit, no video memory figures and no blits from video to system memory.
void describeEmulationCaps(DDCAPS& caps) {
  startCaps(caps);
  caps.dwCaps = kBltCaps;
  caps.dwSVBCaps = kBltCaps;
  caps.dwSSBCaps = kBltCaps;
  caps.ddsOldCaps.dwCaps = kSurfaceCaps;
  caps.ddsCaps.dwCaps = kSurfaceCaps;
}

HRESULT DirectDraw::GetCaps(LPDDCAPS driverCaps, LPDDCAPS emulationCaps) {
  return dxcore::traced("IDirectDraw7::GetCaps", {}, [&] {
    if (driverCaps == nullptr && emulationCaps == nullptr) return DDERR_INVALIDPARAMS;
    // Both sizes are checked before either record is written, so a bad one leaves both untouched.
    if ((driverCaps && driverCaps->dwSize != sizeof(DDCAPS)) ||
        (emulationCaps && emulationCaps->dwSize != sizeof(DDCAPS)))
      return DDERR_INVALIDPARAMS;
    if (driverCaps) describeDriverCaps(*driver_, *driverCaps);
    if (emulationCaps) describeEmulationCaps(*emulationCaps);
    return DD_OK;
  });
}

HRESULT DirectDraw::GetAvailableVidMem(LPDDSCAPS2 caps, LPDWORD total, LPDWORD available) {
  std::string args;
  // The text is built only when it will be used. A null caps is possible here, since the argument
  // check runs later, inside the traced call.
  if (dxcore::formatting()) args = caps ? dxcore::text::caps(*caps) : "null";
  return dxcore::traced("IDirectDraw7::GetAvailableVidMem", std::move(args), [&] {
    // Either out pointer may be null, but not both.
    if (caps == nullptr || (total == nullptr && available == nullptr)) return DDERR_INVALIDPARAMS;
    // System memory belongs to no video pool, so there is no figure to give.
    if (caps->dwCaps & DDSCAPS_SYSTEMMEMORY) return DDERR_INVALIDCAPS;
    const Pool pool = driver_->poolFor(caps->dwCaps);
    if (total) *total = static_cast<DWORD>(driver_->total(pool));
    if (available) *available = static_cast<DWORD>(driver_->available(pool));
    return DD_OK;
  });
}

}  // namespace ddraw
