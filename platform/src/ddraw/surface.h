// A DirectDraw surface: pixel memory in system or video memory (or the screen
// itself for primary surfaces), its description, attachments, lock and loss.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "display.h"
#include "driver.h"
#include "dxcore/com.h"
#include "platform/dx7.h"
#include "raster/raster.h"

namespace ddraw {

class Clipper;
class DirectDraw;
class Surface;

enum class Role : uint8_t {
  WindowPrimary,  // the desktop as the program's window sees it
  FrontBuffer,    // the full-screen primary: the screen in the exclusive mode
  BackBuffer,     // a buffer of a flipping chain, owned by its front
  Plain,          // off-screen plain surfaces, textures, render targets
  ZBuffer,
};

// Where the bytes live. Video-memory surfaces are lost on mode and exclusive-level
// changes; managed textures and system-memory surfaces never are.
enum class Placement : uint8_t { System, Video, Managed };

struct MemoryView {
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bytesPerPixel = 0;
};

// The buffers of one flipping chain, front first.
struct FlipChain {
  std::vector<Surface*> buffers;
  std::vector<uint8_t> spare;  // rotates through the screen on every flip
};

struct SurfaceSetup {
  Role role = Role::Plain;
  Placement placement = Placement::System;
  Pool pool = Pool::Local;
  uint64_t charge = 0;  // bytes taken from the pool (already taken by the creator)
  DDSCAPS2 caps{};
  DDPIXELFORMAT format{};
  uint32_t width = 0;
  uint32_t height = 0;
};

class Surface final : public dxcore::ComObject<Surface, IDirectDrawSurface7> {
 public:
  // Takes ownership of the setup's charge: it is given back when the surface goes.
  // E_OUTOFMEMORY when its memory cannot be had (the charge is given back).
  static HRESULT create(DirectDraw* owner, const SurfaceSetup& setup, Surface** out);
  // Links surfaces made by one CreateSurface into a chain; the front keeps the
  // only reference to each back buffer.
  static void linkChain(Surface* front, std::vector<Surface*> backs);
  ~Surface();

  // Ours, or null for an interface this layer did not make.
  static Surface* from(IDirectDrawSurface7* surface);

  DirectDraw* owner() const;
  Driver& driver() const { return *driver_; }
  Role role() const { return role_; }
  const DDSCAPS2& caps() const { return caps_; }
  DDPIXELFORMAT format() const;
  uint32_t width() const;
  uint32_t height() const;
  bool lost() const { return lost_; }
  bool locked() const { return locked_; }
  bool isScreen() const { return role_ == Role::WindowPrimary || role_ == Role::FrontBuffer; }
  bool inVideoMemory() const { return placement_ != Placement::System; }
  Surface* attachedZBuffer() const;
  Clipper* clipper() const;
  // The pixels, or an empty view while lost.
  MemoryView memory();
  raster::Surface rasterSurface();
  // Loses the memory of a video-memory surface (no-op for the others).
  void lose();
  // Changes with every flip and restore, so renderers know to look again.
  uint64_t generation() const { return generation_; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;

  // IDirectDrawSurface7
  HRESULT STDMETHODCALLTYPE AddAttachedSurface(LPDIRECTDRAWSURFACE7 surface) override;
  HRESULT STDMETHODCALLTYPE AddOverlayDirtyRect(LPRECT) override;
  HRESULT STDMETHODCALLTYPE Blt(LPRECT destRect, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags,
                                LPDDBLTFX fx) override;
  HRESULT STDMETHODCALLTYPE BltBatch(LPDDBLTBATCH, DWORD, DWORD) override;
  HRESULT STDMETHODCALLTYPE BltFast(DWORD, DWORD, LPDIRECTDRAWSURFACE7, LPRECT, DWORD) override;
  HRESULT STDMETHODCALLTYPE DeleteAttachedSurface(DWORD flags, LPDIRECTDRAWSURFACE7 surface) override;
  HRESULT STDMETHODCALLTYPE EnumAttachedSurfaces(LPVOID context, LPDDENUMSURFACESCALLBACK7 callback) override;
  HRESULT STDMETHODCALLTYPE EnumOverlayZOrders(DWORD, LPVOID, LPDDENUMSURFACESCALLBACK7) override;
  HRESULT STDMETHODCALLTYPE Flip(LPDIRECTDRAWSURFACE7 targetOverride, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* surface) override;
  HRESULT STDMETHODCALLTYPE GetBltStatus(DWORD flags) override;
  HRESULT STDMETHODCALLTYPE GetCaps(LPDDSCAPS2 caps) override;
  HRESULT STDMETHODCALLTYPE GetClipper(LPDIRECTDRAWCLIPPER* clipper) override;
  HRESULT STDMETHODCALLTYPE GetColorKey(DWORD, LPDDCOLORKEY) override;
  HRESULT STDMETHODCALLTYPE GetDC(HDC*) override;
  HRESULT STDMETHODCALLTYPE GetFlipStatus(DWORD flags) override;
  HRESULT STDMETHODCALLTYPE GetOverlayPosition(LPLONG, LPLONG) override;
  HRESULT STDMETHODCALLTYPE GetPalette(LPDIRECTDRAWPALETTE*) override;
  HRESULT STDMETHODCALLTYPE GetPixelFormat(LPDDPIXELFORMAT format) override;
  HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC2 desc) override;
  HRESULT STDMETHODCALLTYPE Initialize(LPDIRECTDRAW, LPDDSURFACEDESC2) override;
  HRESULT STDMETHODCALLTYPE IsLost() override;
  HRESULT STDMETHODCALLTYPE Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE event) override;
  HRESULT STDMETHODCALLTYPE ReleaseDC(HDC) override;
  HRESULT STDMETHODCALLTYPE Restore() override;
  HRESULT STDMETHODCALLTYPE SetClipper(LPDIRECTDRAWCLIPPER clipper) override;
  HRESULT STDMETHODCALLTYPE SetColorKey(DWORD, LPDDCOLORKEY) override;
  HRESULT STDMETHODCALLTYPE SetOverlayPosition(LONG, LONG) override;
  HRESULT STDMETHODCALLTYPE SetPalette(LPDIRECTDRAWPALETTE) override;
  HRESULT STDMETHODCALLTYPE Unlock(LPRECT rect) override;
  HRESULT STDMETHODCALLTYPE UpdateOverlay(LPRECT, LPDIRECTDRAWSURFACE7, LPRECT, DWORD, LPDDOVERLAYFX) override;
  HRESULT STDMETHODCALLTYPE UpdateOverlayDisplay(DWORD) override;
  HRESULT STDMETHODCALLTYPE UpdateOverlayZOrder(DWORD, LPDIRECTDRAWSURFACE7) override;
  HRESULT STDMETHODCALLTYPE GetDDInterface(LPVOID* directDraw) override;
  HRESULT STDMETHODCALLTYPE PageLock(DWORD) override;
  HRESULT STDMETHODCALLTYPE PageUnlock(DWORD) override;
  HRESULT STDMETHODCALLTYPE SetSurfaceDesc(LPDDSURFACEDESC2, DWORD) override;
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, LPVOID, DWORD, DWORD) override;
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, LPVOID, LPDWORD) override;
  HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override;
  HRESULT STDMETHODCALLTYPE GetUniquenessValue(LPDWORD value) override;
  HRESULT STDMETHODCALLTYPE ChangeUniquenessValue() override;
  HRESULT STDMETHODCALLTYPE SetPriority(DWORD priority) override;
  HRESULT STDMETHODCALLTYPE GetPriority(LPDWORD priority) override;
  HRESULT STDMETHODCALLTYPE SetLOD(DWORD lod) override;
  HRESULT STDMETHODCALLTYPE GetLOD(LPDWORD lod) override;

 private:
  Surface(DirectDraw* owner, const SurfaceSetup& setup);

  void describe(DDSURFACEDESC2& desc) const;
  std::vector<Surface*> attachmentCandidates() const;
  bool chainBusy() const;
  HRESULT restoreMemory();
  HRESULT restoreScreen();
  std::function<void()> rotateChain(bool behindDrawing);
  void clearMemory();
  HRESULT fill(const RECT& dest, const RECT* clip, DWORD value);
  HRESULT copyFrom(Surface& source, const RECT& dest, const RECT& sourceRect, const RECT* clip);
  void flipBehindDrawing(bool immediate);
  HRESULT presentBehindDrawing(Surface& source, const RECT& dest, const RECT& sourceRect, const RECT& clip);
  HRESULT destinationRect(const RECT* requested, RECT& dest, RECT& clip, bool& clipped);

  dxcore::ComPtr<IDirectDraw7> owner_;
  std::shared_ptr<Driver> driver_;
  Role role_;
  Placement placement_;
  Pool pool_;
  uint64_t charge_;
  bool charged_;
  DDSCAPS2 caps_;
  DDPIXELFORMAT format_;
  uint32_t width_;
  uint32_t height_;
  ScreenMode mode_{};  // the exclusive mode a front buffer was made in
  uint32_t bytesPerPixel_;
  int32_t pitch_ = 0;
  std::vector<uint8_t> storage_;
  bool lost_ = false;
  bool locked_ = false;
  uint64_t generation_ = 0;
  DWORD uniqueness_ = 1;
  DWORD priority_ = 0;
  DWORD lod_ = 0;
  std::shared_ptr<FlipChain> chain_;
  std::vector<dxcore::ComPtr<IDirectDrawSurface7>> backs_;  // held by the front only
  std::vector<dxcore::ComPtr<IDirectDrawSurface7>> attached_;  // explicit: Z-buffers
  dxcore::ComPtr<IDirectDrawClipper> clipper_;
};

}  // namespace ddraw
