// The DirectDraw object: life, interfaces, cooperative level and the vertical blank.
#include "direct_draw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "clipper.h"
#include "core/desktop.h"
#include "dxcore/calls.h"
#include "dxcore/flag_text.h"
#include "platform/win32.h"
#include "surface.h"

namespace ddraw {
namespace {

// Carries out the parts of IDirectDraw7 that concern the object itself and its hold on the
// display. SetCooperativeLevel moves the exclusive ownership that all objects share, and each
// change of hands costs the surfaces their video memory. Foreground changes reach the current
// owner through onActivation, which has it put the program's display mode aside and later set it
// again. TestCooperativeLevel reports where the object stands from the same shared state.
Direct3DMaker direct3DMaker = nullptr;

// The listener carries no object, so it looks up the owner at the time of the event. While no
// object holds the display exclusively, foreground changes are ignored.
void onActivation(bool active) {
  DirectDraw* owner = exclusiveOwner();
  if (owner == nullptr) return;
  if (active)
    owner->reactivated();
  else
    owner->deactivated();
}

}  // namespace

DirectDraw::DirectDraw(std::shared_ptr<Driver> driver) : driver_(std::move(driver)) {
  platform::desktop::setActivationListener(&onActivation);
  noticeModeChange();
  // The starting point for the DDERR_WRONGMODE test in TestCooperativeLevel.
  knownMode_ = currentScreenMode();
}

DirectDraw::~DirectDraw() {
  // The shared owner pointer must not outlive this object, or the next activation event would
  // reach a destroyed one. Giving up the display does not restore the mode, so that is a separate
  // step.
  if (exclusive()) leaveExclusiveMode();
  if (changedMode_) putDisplayModeBack();
}

// Yields null for a null pointer and for an IDirectDraw7 that is not this class.
DirectDraw* DirectDraw::from(IDirectDraw7* directDraw) { return dynamic_cast<DirectDraw*>(directDraw); }

bool registerDirect3D(Direct3DMaker maker) {
  // The pointer is null from constant initialisation, before dynamic initialisers run, so a maker
  // registered by another source file's static initialiser is not overwritten afterwards.
  direct3DMaker = maker;
  return true;
}

HRESULT DirectDraw::QueryInterface(REFIID riid, void** object) {
  // Cleared first, so that a failure a test injects leaves no pointer behind either.
  if (object != nullptr) *object = nullptr;
  return dxcore::traced("IDirectDraw7::QueryInterface", dxcore::text::iid(riid), [&] {
    if (object == nullptr) return E_POINTER;
    if (riid == IID_IDirectDraw7 || riid == dxcore::kIidUnknown) {
      AddRef();
      *object = static_cast<IDirectDraw7*>(this);
      return S_OK;
    }
    if (riid != IID_IDirect3D7) return E_NOINTERFACE;
    // Without Direct3D linked in, this DirectDraw has no 3D interface to give.
    if (direct3DMaker == nullptr) return E_NOINTERFACE;
    // The maker's pointer is passed on without an AddRef here, unlike the interfaces served by
    // this object itself.
    IDirect3D7* direct3D = direct3DMaker(this);
    if (direct3D == nullptr) return E_OUTOFMEMORY;
    *object = direct3D;
    return S_OK;
  });
}

// ---------------------------------------------------------------------------
// Cooperative level
// ---------------------------------------------------------------------------

void DirectDraw::leaveExclusiveMode() {
  setExclusiveOwner(nullptr);
  platform::desktop::setExclusiveWindow(nullptr);
  // Surfaces give up their video memory before the desktop's share is withdrawn from the driver,
  // so none of them still occupies it.
  loseVideoSurfaces();
  driver_->takeBackDesktopMemory();
}

void DirectDraw::putDisplayModeBack() {
  changedMode_ = false;
  // Clearing this keeps a later reactivated() from setting the abandoned mode again.
  modeAside_ = false;
  platform::desktop::restoreDisplayMode();
  // Without this refresh, TestCooperativeLevel could report the object's own restore as
  // DDERR_WRONGMODE. modeChanged then records the change, so that noticeModeChange does not count
  // it a second time.
  knownMode_ = currentScreenMode();
  modeChanged();
}

// Switching away from a full-screen program gives the desktop its mode back and
// minimises the program's window; its video memory is gone.
void DirectDraw::deactivated() {
  // The modeAside_ test keeps a second deactivation in a row from saving the desktop's mode over
  // the program's.
  if (changedMode_ && !modeAside_) {
    asideMode_ = currentScreenMode();
    modeAside_ = true;
    platform::desktop::restoreDisplayMode();
  }
  modeChanged();
  // ShowWindow can run the program's window procedure before it returns, so the mode and the
  // surfaces are settled first.
  if (window_ != nullptr) ShowWindow(window_, SW_MINIMIZE);
}

// Does nothing unless deactivated() put a mode aside. Setting the mode again does not bring
// surfaces back; they stay lost until they are restored.
void DirectDraw::reactivated() {
  if (!modeAside_) return;
  modeAside_ = false;
  platform::desktop::setDisplayMode(asideMode_.width, asideMode_.height, asideMode_.bitsPerPixel);
  modeChanged();
}

HRESULT DirectDraw::SetCooperativeLevel(HWND window, DWORD flags) {
  std::string args =
      dxcore::text::printed("%p %s", static_cast<void*>(window), dxcore::text::cooperativeFlags(flags).c_str());
  return dxcore::traced("IDirectDraw7::SetCooperativeLevel", std::move(args), [&] {
    const bool normal = flags & DDSCL_NORMAL;
    const bool exclusiveAsked = (flags & DDSCL_EXCLUSIVE) && (flags & DDSCL_FULLSCREEN);
    // Exactly one level must be asked for. DDSCL_FULLSCREEN alone makes both values false and
    // fails here; DDSCL_NORMAL with DDSCL_EXCLUSIVE gives true and false, passes, and is caught by
    // the next test.
    if (normal == exclusiveAsked) return DDERR_INVALIDPARAMS;
    if (normal && (flags & (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN))) return DDERR_INVALIDPARAMS;
    if (exclusiveAsked && window == nullptr) return DDERR_INVALIDPARAMS;
    noticeModeChange();
    DirectDraw* owner = exclusiveOwner();
    if (exclusiveAsked) {
      // Refused before any member changes, so the level set earlier stays in force.
      if ((owner != nullptr && owner != this) || platform::desktop::heldByOtherProgram())
        return DDERR_EXCLUSIVEMODEALREADYSET;
      cooperativeFlags_ = flags;
      window_ = window;
      // An owner that repeats the call keeps its surfaces; only a new owner makes them lose their
      // memory.
      if (owner != this) {
        const ScreenMode desktop = currentScreenMode();
        setExclusiveOwner(this);
        platform::desktop::setExclusiveWindow(window);
        loseVideoSurfaces();
        // On the primary display the desktop's own memory becomes available to the program:
        // 1024x768 at 16 bits lends 1572864 bytes. leaveExclusiveMode takes it back.
        if (driver_->isPrimaryDisplay())
          driver_->lendDesktopMemory(uint64_t{desktop.width} * desktop.height * desktop.bitsPerPixel / 8);
      }
      return DD_OK;
    }
    cooperativeFlags_ = flags;
    window_ = window;
    if (owner == this) leaveExclusiveMode();
    // A windowed program accepts the mode in force now; TestCooperativeLevel compares later modes
    // with this one.
    knownMode_ = currentScreenMode();
    return DD_OK;
  });
}

HRESULT DirectDraw::TestCooperativeLevel() {
  return dxcore::traced("IDirectDraw7::TestCooperativeLevel", {}, [&] {
    noticeModeChange();
    DirectDraw* owner = exclusiveOwner();
    const bool held = platform::desktop::heldByOtherProgram();
    if (owner == this && !held) return DD_OK;
    // The order sorts the causes: an object that asked for the exclusive mode hears that it no
    // longer has it, and another hears that someone else does. The mode is compared only when
    // nobody holds the display.
    if (cooperativeFlags_ & DDSCL_EXCLUSIVE) return DDERR_NOEXCLUSIVEMODE;
    if (owner != nullptr || held) return DDERR_EXCLUSIVEMODEALREADYSET;
    if (currentScreenMode() != knownMode_) return DDERR_WRONGMODE;
    return DD_OK;
  });
}

// ---------------------------------------------------------------------------
// Vertical blank and presentation
// ---------------------------------------------------------------------------

HRESULT DirectDraw::WaitForVerticalBlank(DWORD flags, HANDLE) {
  return dxcore::traced("IDirectDraw7::WaitForVerticalBlank", dxcore::text::waitFlags(flags), [&] {
    if (flags == DDWAITVB_BLOCKBEGINEVENT) return DDERR_UNSUPPORTED;
    // The flags are compared as whole values, so a combination of two wait flags is refused.
    if (flags != DDWAITVB_BLOCKBEGIN && flags != DDWAITVB_BLOCKEND) return DDERR_INVALIDPARAMS;
    dxcore::note("VerticalBlank", "WaitForVerticalBlank");
    platform::desktop::waitVerticalBlank();
    return DD_OK;
  });
}

HRESULT DirectDraw::GetVerticalBlankStatus(LPBOOL inVerticalBlank) {
  return dxcore::traced("IDirectDraw7::GetVerticalBlankStatus", {}, [&] {
    if (inVerticalBlank == nullptr) return DDERR_INVALIDPARAMS;
    *inVerticalBlank = platform::desktop::inVerticalBlank() ? TRUE : FALSE;
    return DD_OK;
  });
}

HRESULT DirectDraw::GetScanLine(LPDWORD scanLine) {
  return dxcore::traced("IDirectDraw7::GetScanLine", {}, [&] {
    if (scanLine == nullptr) return DDERR_INVALIDPARAMS;
    // No line is being drawn during the blank, so the caller's value is left untouched.
    if (platform::desktop::inVerticalBlank()) return DDERR_VERTICALBLANKINPROGRESS;
    *scanLine = platform::desktop::scanLine();
    return DD_OK;
  });
}

HRESULT DirectDraw::GetMonitorFrequency(LPDWORD frequency) {
  return dxcore::traced("IDirectDraw7::GetMonitorFrequency", {}, [&] {
    if (frequency == nullptr) return DDERR_INVALIDPARAMS;
    *frequency = platform::currentMachine().refreshRate;
    return DD_OK;
  });
}

// The screen always shows the surface GDI draws on: the front buffer's memory is
// the screen itself.
HRESULT DirectDraw::FlipToGDISurface() {
  return dxcore::traced("IDirectDraw7::FlipToGDISurface", {}, [] { return DD_OK; });
}

HRESULT DirectDraw::GetGDISurface(LPDIRECTDRAWSURFACE7* surface) {
  return dxcore::traced("IDirectDraw7::GetGDISurface", {}, [&] {
    if (surface == nullptr) return DDERR_INVALIDPARAMS;
    *surface = primary_;
    if (primary_ == nullptr) return DDERR_NOTFOUND;
    // primaryCreated stores the pointer without taking a reference, so the caller's own must be
    // added here.
    primary_->AddRef();
    return DD_OK;
  });
}

// ---------------------------------------------------------------------------
// Objects made by DirectDraw
// ---------------------------------------------------------------------------

HRESULT DirectDraw::CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) {
  return dxcore::traced("IDirectDraw7::CreateClipper", {}, [&] {
    if (clipper == nullptr) return DDERR_INVALIDPARAMS;
    *clipper = nullptr;
    if (outer != nullptr) return DXCORE_CLASS_E_NOAGGREGATION;
    if (flags != 0) return DDERR_INVALIDPARAMS;
    // The nothrow form turns a failed allocation into an error code instead of an exception
    // crossing the COM interface.
    auto* made = new (std::nothrow) Clipper();
    if (made == nullptr) return DDERR_OUTOFMEMORY;
    *clipper = made;
    return DD_OK;
  });
}

HRESULT DirectDraw::RestoreAllSurfaces() {
  return dxcore::traced("IDirectDraw7::RestoreAllSurfaces", {}, [&] {
    HRESULT result = DD_OK;
    // surfacesOf returns a separate list, so the loop stays valid even if a restore changes the
    // registered surfaces.
    for (Surface* surface : surfacesOf(this)) {
      if (surface->role() == Role::BackBuffer || !surface->lost()) continue;
      // A failure does not stop the loop; the remaining surfaces are still tried, and the last
      // error is the one returned.
      if (HRESULT hr = surface->Restore(); hr != DD_OK) result = hr;
    }
    return result;
  });
}

HRESULT DirectDraw::GetDeviceIdentifier(LPDDDEVICEIDENTIFIER2 identifier, DWORD flags) {
  std::string args = dxcore::text::printed("flags=0x%X", static_cast<unsigned>(flags));
  return dxcore::traced("IDirectDraw7::GetDeviceIdentifier", std::move(args), [&] {
    if (identifier == nullptr) return DDERR_INVALIDPARAMS;
    // Clearing first leaves the fields not filled below at zero. The two strings are cut to fit
    // their arrays and stay terminated.
    std::memset(identifier, 0, sizeof *identifier);
    std::snprintf(identifier->szDriver, sizeof identifier->szDriver, "%s", driver_->spec().name.c_str());
    std::snprintf(identifier->szDescription, sizeof identifier->szDescription, "%s",
                  driver_->spec().description.c_str());
    identifier->guidDeviceIdentifier = driver_->spec().guid;
    return DD_OK;
  });
}

HRESULT DirectDraw::GetFourCCCodes(LPDWORD count, LPDWORD codes) {
  return dxcore::traced("IDirectDraw7::GetFourCCCodes", {}, [&] {
    if (count == nullptr) return DDERR_INVALIDPARAMS;
    std::vector<DWORD> found;
    // Devices may share codes, so each is kept once, in order of first appearance.
    for (const auto& device : driver_->spec().devices)
      for (const auto& format : device.textureFormats)
        if ((format.flags & DDPF_FOURCC) && std::find(found.begin(), found.end(), format.fourCC) == found.end())
          found.push_back(format.fourCC);
    // The count goes in as the room in codes and comes out as the number found: with room for 2
    // and 5 found, two are written and 5 is returned. A null codes pointer asks for the number
    // alone.
    if (codes != nullptr)
      for (size_t i = 0; i < found.size() && i < *count; ++i) codes[i] = found[i];
    *count = static_cast<DWORD>(found.size());
    return DD_OK;
  });
}

// Video memory is never fragmented here: nothing to compact.
HRESULT DirectDraw::Compact() {
  return dxcore::traced("IDirectDraw7::Compact", {}, [] { return DD_OK; });
}

// Not part of this layer: palettes, duplicated surfaces, surface enumeration,
// device-context look-ups and the mode test.
HRESULT DirectDraw::CreatePalette(DWORD, LPPALETTEENTRY, LPDIRECTDRAWPALETTE*, IUnknown*) {
  return dxcore::unsupported("IDirectDraw7::CreatePalette");
}
HRESULT DirectDraw::DuplicateSurface(LPDIRECTDRAWSURFACE7, LPDIRECTDRAWSURFACE7*) {
  return dxcore::traced("IDirectDraw7::DuplicateSurface", {}, [] { return DDERR_CANTDUPLICATE; });
}
HRESULT DirectDraw::EnumSurfaces(DWORD, LPDDSURFACEDESC2, LPVOID, LPDDENUMSURFACESCALLBACK7) {
  return dxcore::unsupported("IDirectDraw7::EnumSurfaces");
}
HRESULT DirectDraw::Initialize(GUID*) {
  // The constructor already leaves the object ready for use, so a second initialisation is
  // refused.
  return dxcore::traced("IDirectDraw7::Initialize", {}, [] { return DDERR_ALREADYINITIALIZED; });
}
HRESULT DirectDraw::GetSurfaceFromDC(HDC, LPDIRECTDRAWSURFACE7*) {
  return dxcore::traced("IDirectDraw7::GetSurfaceFromDC", {}, [] { return DDERR_NOTFOUND; });
}
HRESULT DirectDraw::StartModeTest(LPSIZE, DWORD, DWORD) { return dxcore::unsupported("IDirectDraw7::StartModeTest"); }
HRESULT DirectDraw::EvaluateMode(DWORD, DWORD*) { return dxcore::unsupported("IDirectDraw7::EvaluateMode"); }

}  // namespace ddraw
