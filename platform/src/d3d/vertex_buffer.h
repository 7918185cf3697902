// A vertex buffer: vertices of one flexible format in system memory.
#pragma once

#include <cstdint>
#include <vector>

#include "dxcore/com.h"
#include "platform/dx7.h"

namespace d3d {

// Declares the vertex buffer object and the function that sizes its vertices. Buffers come from
// create, which validates the descriptor first, and the accessors expose format, count, lock state
// and bytes to code that holds the concrete class.
class Direct3D;

// Bytes one vertex of `fvf` takes; 0 for a format without a position.
uint32_t vertexSize(DWORD fvf);

class VertexBuffer final : public dxcore::ComObject<VertexBuffer, IDirect3DVertexBuffer7> {
 public:
  static HRESULT create(Direct3D* direct3D, const D3DVERTEXBUFFERDESC& desc, LPDIRECT3DVERTEXBUFFER7* out);
  ~VertexBuffer() = default;
  static VertexBuffer* from(IDirect3DVertexBuffer7* buffer);

  DWORD fvf() const { return desc_.dwFVF; }
  DWORD vertexCount() const { return desc_.dwNumVertices; }
  bool locked() const { return locked_; }
  const uint8_t* data() const { return bytes_.data(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  HRESULT STDMETHODCALLTYPE Lock(DWORD flags, LPVOID* data, LPDWORD size) override;
  HRESULT STDMETHODCALLTYPE Unlock() override;
  HRESULT STDMETHODCALLTYPE ProcessVertices(DWORD, DWORD, DWORD, LPDIRECT3DVERTEXBUFFER7, DWORD, LPDIRECT3DDEVICE7,
                                            DWORD) override;
  HRESULT STDMETHODCALLTYPE GetVertexBufferDesc(LPD3DVERTEXBUFFERDESC desc) override;
  HRESULT STDMETHODCALLTYPE Optimize(LPDIRECT3DDEVICE7, DWORD) override;
  HRESULT STDMETHODCALLTYPE ProcessVerticesStrided(DWORD, DWORD, DWORD, LPD3DDRAWPRIMITIVESTRIDEDDATA, DWORD,
                                                   LPDIRECT3DDEVICE7, DWORD) override;

 private:
  // Private, so that a buffer cannot be made without passing the checks in create; it allocates no
  // vertex memory itself.
  VertexBuffer(Direct3D* direct3D, const D3DVERTEXBUFFERDESC& desc);

  // Keeps the parent Direct3D object alive while the buffer exists.
  dxcore::ComPtr<IDirect3D7> direct3D_;
  D3DVERTEXBUFFERDESC desc_;
  // Holds vertexSize(fvf()) * vertexCount() bytes. Sized once in create and not resized after, so
  // the pointer from Lock stays the same.
  std::vector<uint8_t> bytes_;
  bool locked_ = false;
};

}  // namespace d3d
