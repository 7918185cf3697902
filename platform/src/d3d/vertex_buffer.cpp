// Vertex buffers.
#include "vertex_buffer.h"

#include <new>

#include "direct3d.h"
#include "dxcore/calls.h"
#include "dxcore/flag_text.h"

namespace d3d {
namespace {

// Implements vertex buffers as zeroed system memory sized from the flexible vertex format. create
// checks the caps, the vertex count and the format, then allocates and hands out the object. From
// then on Lock gives the program a direct pointer to the bytes and Unlock ends that access, with
// one flag allowing a single lock at a time. The calls that would transform or optimize vertices
// report themselves as unsupported.
constexpr DWORD kKnownCaps = D3DVBCAPS_SYSTEMMEMORY | D3DVBCAPS_WRITEONLY | D3DVBCAPS_DONOTCLIP;

// XYZ is three floats and XYZRHW four. Each XYZBn adds n four-byte blending values to XYZ, so
// XYZB3 takes 12 + 12 = 24 bytes. Zero marks a missing or unknown position.
uint32_t positionSize(DWORD fvf) {
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: return 12;
    case D3DFVF_XYZRHW: return 16;
    case D3DFVF_XYZB1: return 16;
    case D3DFVF_XYZB2: return 20;
    case D3DFVF_XYZB3: return 24;
    case D3DFVF_XYZB4: return 28;
    case D3DFVF_XYZB5: return 32;
    default: return 0;
  }
}

// Two bits per texture-coordinate set from bit 16 give its dimension: 0 is two
// floats, 1 three, 2 four, 3 one.
uint32_t textureCoordinateSize(DWORD fvf, uint32_t set) {
  static const uint32_t floats[4] = {2, 3, 4, 1};
  // For set 1 the shift is 18; if those two bits hold 3, the table gives one float, so 4 bytes.
  return floats[(fvf >> (16 + 2 * set)) & 3] * 4;
}

}  // namespace

// Adds up the parts the format names. XYZRHW with diffuse, specular and one two-float texture set
// gives 16 + 4 + 4 + 8 = 32.
uint32_t vertexSize(DWORD fvf) {
  uint32_t size = positionSize(fvf);
  if (size == 0) return 0;
  if (fvf & D3DFVF_NORMAL) size += 12;
  if (fvf & D3DFVF_RESERVED1) size += 4;
  if (fvf & D3DFVF_DIFFUSE) size += 4;
  if (fvf & D3DFVF_SPECULAR) size += 4;
  const uint32_t sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // The count field can hold more than eight, but the format has dimension bits for eight sets
  // only; a ninth would shift by 32, which is undefined for a 32-bit value.
  if (sets > 8) return 0;
  for (uint32_t i = 0; i < sets; ++i) size += textureCoordinateSize(fvf, i);
  return size;
}

VertexBuffer::VertexBuffer(Direct3D* direct3D, const D3DVERTEXBUFFERDESC& desc)
    : direct3D_(dxcore::ComPtr<IDirect3D7>::retain(direct3D)), desc_(desc) {}

HRESULT VertexBuffer::create(Direct3D* direct3D, const D3DVERTEXBUFFERDESC& desc, LPDIRECT3DVERTEXBUFFER7* out) {
  if (desc.dwCaps & ~kKnownCaps) return DDERR_INVALIDPARAMS;
  if (desc.dwNumVertices == 0 || desc.dwNumVertices > D3DMAXNUMVERTICES) return DDERR_INVALIDPARAMS;
  const uint32_t size = vertexSize(desc.dwFVF);
  if (size == 0) return D3DERR_INVALIDVERTEXFORMAT;
  auto* buffer = new (std::nothrow) VertexBuffer(direct3D, desc);
  if (buffer == nullptr) return DDERR_OUTOFMEMORY;
  try {
    buffer->bytes_.assign(static_cast<size_t>(size) * desc.dwNumVertices, 0);
  } catch (const std::bad_alloc&) {
    // No one else has the pointer yet, so giving up the initial reference destroys the unfinished
    // buffer.
    buffer->Release();
    return DDERR_OUTOFMEMORY;
  }
  // Where the buffer lives is the caller's choice only in name: it is always
  // system memory, which is what the processor writes to fastest.
  buffer->desc_.dwSize = sizeof(D3DVERTEXBUFFERDESC);
  // GetVertexBufferDesc therefore reports system memory even if the caller did not ask for it.
  buffer->desc_.dwCaps |= D3DVBCAPS_SYSTEMMEMORY;
  *out = buffer;
  return D3D_OK;
}

// Gives null for a null pointer or for an object of another class.
VertexBuffer* VertexBuffer::from(IDirect3DVertexBuffer7* buffer) { return dynamic_cast<VertexBuffer*>(buffer); }

HRESULT VertexBuffer::QueryInterface(REFIID riid, void** object) {
  return dxcore::traced("IDirect3DVertexBuffer7::QueryInterface", dxcore::text::iid(riid), [&] {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IDirect3DVertexBuffer7 && riid != dxcore::kIidUnknown) return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IDirect3DVertexBuffer7*>(this);
    return S_OK;
  });
}

HRESULT VertexBuffer::Lock(DWORD flags, LPVOID* data, LPDWORD size) {
  return dxcore::traced("IDirect3DVertexBuffer7::Lock", dxcore::text::lockFlags(flags), [&] {
    if (data == nullptr) return DDERR_INVALIDPARAMS;
    *data = nullptr;
    // Locks do not nest: a second one fails, with the data pointer already cleared.
    if (locked_) return D3DERR_VERTEXBUFFERLOCKED;
    locked_ = true;
    *data = bytes_.data();
    // The size always fits: the largest format is 184 bytes, and 65535 such vertices take about 12
    // MB.
    if (size != nullptr) *size = static_cast<DWORD>(bytes_.size());
    return D3D_OK;
  });
}

HRESULT VertexBuffer::Unlock() {
  return dxcore::traced("IDirect3DVertexBuffer7::Unlock", {}, [&] {
    // An Unlock without a matching Lock is an error, not a no-op.
    if (!locked_) return D3DERR_VERTEXBUFFERUNLOCKFAILED;
    locked_ = false;
    return D3D_OK;
  });
}

HRESULT VertexBuffer::GetVertexBufferDesc(LPD3DVERTEXBUFFERDESC desc) {
  return dxcore::traced("IDirect3DVertexBuffer7::GetVertexBufferDesc", {}, [&] {
    // The caller must set dwSize beforehand; a mismatch leaves the structure untouched.
    if (desc == nullptr || desc->dwSize != sizeof(D3DVERTEXBUFFERDESC)) return DDERR_INVALIDPARAMS;
    *desc = desc_;
    return D3D_OK;
  });
}

// Transforming vertices on the processor's behalf is not part of this layer: the
// program projects its own vertices.
HRESULT VertexBuffer::ProcessVertices(DWORD, DWORD, DWORD, LPDIRECT3DVERTEXBUFFER7, DWORD, LPDIRECT3DDEVICE7, DWORD) {
  return dxcore::unsupported("IDirect3DVertexBuffer7::ProcessVertices");
}
HRESULT VertexBuffer::Optimize(LPDIRECT3DDEVICE7, DWORD) {
  return dxcore::unsupported("IDirect3DVertexBuffer7::Optimize");
}
HRESULT VertexBuffer::ProcessVerticesStrided(DWORD, DWORD, DWORD, LPD3DDRAWPRIMITIVESTRIDEDDATA, DWORD,
                                             LPDIRECT3DDEVICE7, DWORD) {
  return dxcore::unsupported("IDirect3DVertexBuffer7::ProcessVerticesStrided");
}

}  // namespace d3d
