// Display modes: listing, switching and putting the desktop's back.
#include <cstring>
#include <vector>

#include "core/desktop.h"
#include "direct_draw.h"
#include "dxcore/calls.h"
#include "dxcore/flag_text.h"
#include "dxcore/pixel_format.h"

namespace ddraw {
namespace {

// Turns the driver's mode list and the desktop's present state into DDSURFACEDESC2 records, and
// moves the desktop from one mode to another. Enumeration and the current-mode query both describe
// a mode through describeMode, so their pixel formats follow the same rule. A switch is first
// looked up in the driver's list, then asked of the desktop, and its outcome is kept in knownMode_
// and changedMode_. RestoreDisplayMode acts on changedMode_, so a successful switch has to come
// before it for it to have an effect.
DDSURFACEDESC2 describeMode(const platform::DisplayModeSpec& mode, bool withRefresh) {
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
  desc.dwWidth = mode.width;
  desc.dwHeight = mode.height;
  // Rows are rounded up to a multiple of four bytes: 1366 pixels at 24 bits are 4098 bytes, 4101
  // after adding 3, and 4100 once the low two bits are cleared.
  desc.lPitch = static_cast<LONG>((mode.width * (mode.bitsPerPixel / 8) + 3) & ~3u);
  // With rates left out the field is 0, which makes one size listed at 60 and 75 Hz give two equal
  // descriptions.
  desc.dwRefreshRate = withRefresh ? mode.refreshRate : 0;
  desc.ddpfPixelFormat = dxcore::screenPixelFormat(mode.bitsPerPixel);
  return desc;
}

// A field takes part only when the filter's flag for it is set, so a null filter or one without
// flags passes every mode. Pixel formats are compared by bit count alone; colour masks are
// ignored.
bool matchesFilter(const DDSURFACEDESC2& mode, const DDSURFACEDESC2* filter) {
  if (filter == nullptr) return true;
  if ((filter->dwFlags & DDSD_WIDTH) && filter->dwWidth != mode.dwWidth) return false;
  if ((filter->dwFlags & DDSD_HEIGHT) && filter->dwHeight != mode.dwHeight) return false;
  if ((filter->dwFlags & DDSD_PIXELFORMAT) &&
      filter->ddpfPixelFormat.dwRGBBitCount != mode.ddpfPixelFormat.dwRGBBitCount)
    return false;
  if ((filter->dwFlags & DDSD_REFRESHRATE) && filter->dwRefreshRate != mode.dwRefreshRate) return false;
  return true;
}

// Colour depth counts as part of the size: 640x480 at 16 and at 32 bits are different entries.
bool sameSize(const DDSURFACEDESC2& a, const DDSURFACEDESC2& b) {
  return a.dwWidth == b.dwWidth && a.dwHeight == b.dwHeight &&
         a.ddpfPixelFormat.dwRGBBitCount == b.ddpfPixelFormat.dwRGBBitCount;
}

}  // namespace

HRESULT DirectDraw::EnumDisplayModes(DWORD flags, LPDDSURFACEDESC2 filter, LPVOID context,
                                     LPDDENUMMODESCALLBACK2 callback) {
  std::string args = dxcore::text::printed("flags=0x%X", static_cast<unsigned>(flags));
  return dxcore::traced("IDirectDraw7::EnumDisplayModes", std::move(args), [&] {
    if (callback == nullptr) return DDERR_INVALIDPARAMS;
    // DDEDM_STANDARDVGAMODES is accepted but has no influence on the list.
    if (flags & ~(DDEDM_REFRESHRATES | DDEDM_STANDARDVGAMODES)) return DDERR_INVALIDPARAMS;
    if (filter != nullptr && filter->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    const bool withRefresh = flags & DDEDM_REFRESHRATES;
    std::vector<DDSURFACEDESC2> reported;
    for (const auto& mode : driver_->spec().modes) {
      DDSURFACEDESC2 desc = describeMode(mode, withRefresh);
      if (!matchesFilter(desc, filter)) continue;
      // Without refresh rates a mode listed at several rates is reported once.
      bool seen = false;
      // When rates are asked for, 800x600x16 at 60 and 75 Hz gives two reports, while an exact
      // repeat is still dropped.
      for (const auto& r : reported)
        seen = seen || (sameSize(r, desc) && (!withRefresh || r.dwRefreshRate == desc.dwRefreshRate));
      if (seen) continue;
      // The copy is stored before the callback gets its writable pointer, so changes made there
      // cannot upset the duplicate test.
      reported.push_back(desc);
      // Stopping early still counts as success.
      if (callback(&desc, context) == DDENUMRET_CANCEL) break;
    }
    return DD_OK;
  });
}

HRESULT DirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate, DWORD flags) {
  std::string args =
      dxcore::text::printed("%ux%ux%u refresh=%u", static_cast<unsigned>(width), static_cast<unsigned>(height),
                            static_cast<unsigned>(bitsPerPixel), static_cast<unsigned>(refreshRate));
  return dxcore::traced("IDirectDraw7::SetDisplayMode", std::move(args), [&] {
    if (flags & ~DDSDM_STANDARDVGAMODE) return DDERR_INVALIDPARAMS;
    // While no object holds the display exclusively, any may switch the mode; once one does, the
    // others are refused.
    DirectDraw* owner = exclusiveOwner();
    if (owner != nullptr && owner != this) return DDERR_NOEXCLUSIVEMODE;
    bool listed = false;
    // A refresh rate of 0 matches any listed rate. The rate matters only for this lookup and is
    // not passed on to the desktop.
    for (const auto& mode : driver_->spec().modes)
      listed = listed || (mode.width == width && mode.height == height && mode.bitsPerPixel == bitsPerPixel &&
                          (refreshRate == 0 || mode.refreshRate == refreshRate));
    if (!listed) return DDERR_INVALIDMODE;
    // The switch sends WM_DISPLAYCHANGE into the program, which may ask about the
    // cooperative level from inside: the new mode is already the one it knows.
    const ScreenMode before = knownMode_;
    knownMode_ = ScreenMode{width, height, bitsPerPixel};
    if (!platform::desktop::setDisplayMode(width, height, bitsPerPixel)) {
      // A refused switch must not leave the object believing in a mode the desktop did not enter.
      knownMode_ = before;
      return DDERR_UNSUPPORTEDMODE;
    }
    changedMode_ = true;
    // Read back from the desktop, so that modeChanged() runs with the mode in force and not merely
    // the one requested.
    knownMode_ = currentScreenMode();
    modeChanged();
    return DD_OK;
  });
}

HRESULT DirectDraw::RestoreDisplayMode() {
  return dxcore::traced("IDirectDraw7::RestoreDisplayMode", {}, [&] {
    // With changedMode_ unset the call succeeds and leaves the desktop alone.
    if (changedMode_) putDisplayModeBack();
    return DD_OK;
  });
}

HRESULT DirectDraw::GetDisplayMode(LPDDSURFACEDESC2 desc) {
  return dxcore::traced("IDirectDraw7::GetDisplayMode", {}, [&] {
    if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    const auto& screen = platform::desktop::screen();
    platform::DisplayModeSpec mode{screen.width, screen.height, screen.bitsPerPixel,
                                   platform::currentMachine().refreshRate};
    *desc = describeMode(mode, true);
    // The desktop's own pitch replaces the computed one, since its rows may be padded differently.
    desc->lPitch = static_cast<LONG>(screen.pitch);
    return DD_OK;
  });
}

}  // namespace ddraw
