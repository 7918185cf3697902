// The DirectDraw 7 object of one driver: cooperative level, display modes,
// capabilities, video memory and surface creation.
#pragma once

#include <memory>

#include "display.h"
#include "driver.h"
#include "dxcore/com.h"
#include "platform/dx7.h"

namespace ddraw {

class Surface;
struct SurfaceSetup;

class DirectDraw final : public dxcore::ComObject<DirectDraw, IDirectDraw7> {
 public:
  explicit DirectDraw(std::shared_ptr<Driver> driver);
  ~DirectDraw();

  static DirectDraw* from(IDirectDraw7* directDraw);

  Driver& driver() const { return *driver_; }
  const std::shared_ptr<Driver>& sharedDriver() const { return driver_; }
  bool exclusive() const { return exclusiveOwner() == this; }
  HWND window() const { return window_; }
  // Primary-surface bookkeeping: one primary per object.
  void primaryCreated(Surface* primary) { primary_ = primary; }
  void primaryDestroyed(Surface* primary) {
    if (primary_ == primary) primary_ = nullptr;
  }

  // The program lost or regained the foreground while this object held the display.
  void deactivated();
  void reactivated();

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;

  // IDirectDraw7
  HRESULT STDMETHODCALLTYPE Compact() override;
  HRESULT STDMETHODCALLTYPE CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) override;
  HRESULT STDMETHODCALLTYPE CreatePalette(DWORD, LPPALETTEENTRY, LPDIRECTDRAWPALETTE*, IUnknown*) override;
  HRESULT STDMETHODCALLTYPE CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface,
                                          IUnknown* outer) override;
  HRESULT STDMETHODCALLTYPE DuplicateSurface(LPDIRECTDRAWSURFACE7, LPDIRECTDRAWSURFACE7*) override;
  HRESULT STDMETHODCALLTYPE EnumDisplayModes(DWORD flags, LPDDSURFACEDESC2 filter, LPVOID context,
                                             LPDDENUMMODESCALLBACK2 callback) override;
  HRESULT STDMETHODCALLTYPE EnumSurfaces(DWORD, LPDDSURFACEDESC2, LPVOID, LPDDENUMSURFACESCALLBACK7) override;
  HRESULT STDMETHODCALLTYPE FlipToGDISurface() override;
  HRESULT STDMETHODCALLTYPE GetCaps(LPDDCAPS driverCaps, LPDDCAPS emulationCaps) override;
  HRESULT STDMETHODCALLTYPE GetDisplayMode(LPDDSURFACEDESC2 desc) override;
  HRESULT STDMETHODCALLTYPE GetFourCCCodes(LPDWORD count, LPDWORD codes) override;
  HRESULT STDMETHODCALLTYPE GetGDISurface(LPDIRECTDRAWSURFACE7* surface) override;
  HRESULT STDMETHODCALLTYPE GetMonitorFrequency(LPDWORD frequency) override;
  HRESULT STDMETHODCALLTYPE GetScanLine(LPDWORD scanLine) override;
  HRESULT STDMETHODCALLTYPE GetVerticalBlankStatus(LPBOOL inVerticalBlank) override;
  HRESULT STDMETHODCALLTYPE Initialize(GUID*) override;
  HRESULT STDMETHODCALLTYPE RestoreDisplayMode() override;
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate,
                                           DWORD flags) override;
  HRESULT STDMETHODCALLTYPE WaitForVerticalBlank(DWORD flags, HANDLE event) override;
  HRESULT STDMETHODCALLTYPE GetAvailableVidMem(LPDDSCAPS2 caps, LPDWORD total, LPDWORD available) override;
  HRESULT STDMETHODCALLTYPE GetSurfaceFromDC(HDC, LPDIRECTDRAWSURFACE7*) override;
  HRESULT STDMETHODCALLTYPE RestoreAllSurfaces() override;
  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
  HRESULT STDMETHODCALLTYPE GetDeviceIdentifier(LPDDDEVICEIDENTIFIER2 identifier, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE StartModeTest(LPSIZE, DWORD, DWORD) override;
  HRESULT STDMETHODCALLTYPE EvaluateMode(DWORD, DWORD*) override;

 private:
  HRESULT createPrimary(const DDSURFACEDESC2& desc, Surface** out);
  HRESULT createFlippingChain(const DDSURFACEDESC2& desc, Surface** out);
  HRESULT createOffscreen(const DDSURFACEDESC2& desc, Surface** out);
  HRESULT chooseFormat(const DDSURFACEDESC2& desc, DDPIXELFORMAT& format) const;
  HRESULT placeInMemory(SurfaceSetup& setup, DWORD requestedCaps, DWORD requestedCaps2);
  void leaveExclusiveMode();
  void putDisplayModeBack();

  std::shared_ptr<Driver> driver_;
  DWORD cooperativeFlags_ = 0;
  HWND window_ = nullptr;
  bool changedMode_ = false;
  bool modeAside_ = false;  // the program's mode, put aside while it is in the background
  ScreenMode asideMode_{};
  ScreenMode knownMode_{};
  Surface* primary_ = nullptr;
};

// Fills the driver's capabilities (hardware) and the emulation layer's.
// Direct3D is the layer above: it hands DirectDraw its maker when it is linked in,
// and QueryInterface(IID_IDirect3D7) uses it. The maker returns null when out of
// memory.
using Direct3DMaker = IDirect3D7* (*)(DirectDraw* directDraw);
// Returns true so that it can initialise a constant at static initialisation.
bool registerDirect3D(Direct3DMaker maker);

void describeDriverCaps(const Driver& driver, DDCAPS& caps);
void describeEmulationCaps(DDCAPS& caps);

}  // namespace ddraw
