// The Direct3D object.
#include "direct3d.h"

#include <new>
#include <string>
#include <vector>

#include "device.h"
#include "device_desc.h"
#include "dxcore/calls.h"
#include "dxcore/flag_text.h"
#include "dxcore/pixel_format.h"
#include "vertex_buffer.h"

namespace d3d {
namespace {

// Implements the IDirect3D7 object as a thin front for the driver of the DirectDraw object it
// retains. The enumerations walk the driver's device specs and give the callback local copies,
// while the creation calls check their arguments, clear the out pointer and pass on to
// Device::create or VertexBuffer::create. Each interface method runs its body through
// dxcore::traced.
std::vector<char> writableCopy(const std::string& text) {
  std::vector<char> out(text.begin(), text.end());
  out.push_back('\0');
  return out;
}

}  // namespace

IDirect3D7* createDirect3D(ddraw::DirectDraw* directDraw) { return new (std::nothrow) Direct3D(directDraw); }

namespace {
// Runs during static initialization to hand the factory to ddraw; the variable exists only for
// that side effect.
[[maybe_unused]] const bool registered = ddraw::registerDirect3D(createDirect3D);
}  // namespace

// The retained reference keeps the DirectDraw object alive for as long as this object, which
// reaches the driver through it on each call.
Direct3D::Direct3D(ddraw::DirectDraw* directDraw)
    : directDraw_(dxcore::ComPtr<IDirectDraw7>::retain(directDraw)) {}

HRESULT Direct3D::QueryInterface(REFIID riid, void** object) {
  return dxcore::traced("IDirect3D7::QueryInterface", dxcore::text::iid(riid), [&] {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IDirect3D7 || riid == dxcore::kIidUnknown) {
      AddRef();
      *object = static_cast<IDirect3D7*>(this);
      return S_OK;
    }
    // The parent answers for its own interface, so the pointer returned is the parent's and not
    // this object's.
    if (riid == IID_IDirectDraw7) return directDraw_->QueryInterface(riid, object);
    return E_NOINTERFACE;
  });
}

HRESULT Direct3D::EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, LPVOID context) {
  return dxcore::traced("IDirect3D7::EnumDevices", {}, [&] {
    if (callback == nullptr) return DDERR_INVALIDPARAMS;
    for (const auto& device : driver().spec().devices) {
      D3DDEVICEDESC7 desc;
      describeDevice(device, desc);
      // The callback takes non-const char pointers, so it gets terminated copies. They are
      // destroyed at the end of each pass, and a callback that wants to keep the text must copy
      // it.
      std::vector<char> description = writableCopy(device.description);
      std::vector<char> name = writableCopy(device.name);
      // Cancelling ends the walk early but still counts as success.
      if (callback(description.data(), name.data(), &desc, context) == D3DENUMRET_CANCEL) break;
    }
    return D3D_OK;
  });
}

HRESULT Direct3D::EnumZBufferFormats(REFCLSID deviceGuid, LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) {
  return dxcore::traced("IDirect3D7::EnumZBufferFormats", {}, [&] {
    if (callback == nullptr) return DDERR_INVALIDPARAMS;
    const platform::DeviceSpec* device = driver().findDevice(deviceGuid);
    if (device == nullptr) return DDERR_INVALIDPARAMS;
    for (const auto& spec : device->zBufferFormats) {
      // A local copy, so whatever the callback writes to it does not reach the driver's spec.
      DDPIXELFORMAT format = dxcore::toPixelFormat(spec);
      if (callback(&format, context) == D3DENUMRET_CANCEL) break;
    }
    return D3D_OK;
  });
}

HRESULT Direct3D::CreateDevice(REFCLSID deviceGuid, LPDIRECTDRAWSURFACE7 target, LPDIRECT3DDEVICE7* device) {
  return dxcore::traced("IDirect3D7::CreateDevice", {}, [&] {
    if (device == nullptr) return DDERR_INVALIDPARAMS;
    *device = nullptr;
    const platform::DeviceSpec* spec = driver().findDevice(deviceGuid);
    if (spec == nullptr) return DDERR_INVALIDPARAMS;
    return Device::create(this, *spec, target, device);
  });
}

HRESULT Direct3D::CreateVertexBuffer(LPD3DVERTEXBUFFERDESC desc, LPDIRECT3DVERTEXBUFFER7* buffer, DWORD flags) {
  return dxcore::traced("IDirect3D7::CreateVertexBuffer", {}, [&] {
    if (buffer == nullptr) return DDERR_INVALIDPARAMS;
    *buffer = nullptr;
    // The size must match exactly, and no flag is accepted.
    if (desc == nullptr || desc->dwSize != sizeof(D3DVERTEXBUFFERDESC) || flags != 0) return DDERR_INVALIDPARAMS;
    return VertexBuffer::create(this, *desc, buffer);
  });
}

// Managed textures keep the video memory they were placed in: nothing is evicted.
HRESULT Direct3D::EvictManagedTextures() {
  return dxcore::traced("IDirect3D7::EvictManagedTextures", {}, [] { return D3D_OK; });
}

}  // namespace d3d
