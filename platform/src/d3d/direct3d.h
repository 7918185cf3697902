// The Direct3D 7 object a DirectDraw object hands out: device enumeration and
// creation, Z-buffer formats and vertex buffers.
#pragma once

#include "ddraw/direct_draw.h"
#include "dxcore/com.h"
#include "platform/dx7.h"

namespace d3d {

// A new Direct3D object holding a reference to `directDraw`; null when out of memory.
IDirect3D7* createDirect3D(ddraw::DirectDraw* directDraw);

class Direct3D final : public dxcore::ComObject<Direct3D, IDirect3D7> {
 public:
  explicit Direct3D(ddraw::DirectDraw* directDraw);
  ~Direct3D() = default;

  ddraw::DirectDraw* directDraw() const { return ddraw::DirectDraw::from(directDraw_.get()); }
  ddraw::Driver& driver() const { return directDraw()->driver(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  HRESULT STDMETHODCALLTYPE EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, LPVOID context) override;
  HRESULT STDMETHODCALLTYPE CreateDevice(REFCLSID deviceGuid, LPDIRECTDRAWSURFACE7 target,
                                         LPDIRECT3DDEVICE7* device) override;
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(LPD3DVERTEXBUFFERDESC desc, LPDIRECT3DVERTEXBUFFER7* buffer,
                                               DWORD flags) override;
  HRESULT STDMETHODCALLTYPE EnumZBufferFormats(REFCLSID deviceGuid, LPD3DENUMPIXELFORMATSCALLBACK callback,
                                               LPVOID context) override;
  HRESULT STDMETHODCALLTYPE EvictManagedTextures() override;

 private:
  dxcore::ComPtr<IDirectDraw7> directDraw_;
};

}  // namespace d3d
