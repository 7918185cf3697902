// Clear and the draw calls: arguments checked here, pixels written by the
// device's rasterizer.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "device.h"
#include "dxcore/calls.h"
#include "dxcore/flag_text.h"
#include "dxcore/pixel_format.h"
#include "raster_glue.h"
#include "vertex_buffer.h"

namespace d3d {
namespace {

// Validates Clear and draw requests, then turns them into rasterizer calls. The four public draw
// methods only sort out where vertices and indices come from before joining in Device::draw, where
// the shared checks sit. Clear follows its own checks and reduces its rectangles to the viewport.
// Both then go through bindTarget, which must come before the rasterizer call because it brings
// the surfaces and viewport up to date. Failed checks return before that point, so a rejected call
// leaves the rasterizer as it was.
constexpr DWORD kKnownDrawFlags = D3DDP_WAIT | D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT;
// A triangle list is the most demanding case, with three indices for each primitive.
constexpr DWORD kMaxIndices = 3u * D3DMAXNUMPRIMITIVES;

// Compares the memory address as well as the shape, so a surface of equal size and format whose
// pixels have moved still counts as different.
bool sameSurface(const raster::Surface& a, const raster::Surface& b) {
  return a.bits == b.bits && a.pitch == b.pitch && a.width == b.width && a.height == b.height && a.format == b.format;
}

const char* primitiveName(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return "D3DPT_POINTLIST";
    case D3DPT_LINELIST: return "D3DPT_LINELIST";
    case D3DPT_LINESTRIP: return "D3DPT_LINESTRIP";
    case D3DPT_TRIANGLELIST: return "D3DPT_TRIANGLELIST";
    case D3DPT_TRIANGLESTRIP: return "D3DPT_TRIANGLESTRIP";
    case D3DPT_TRIANGLEFAN: return "D3DPT_TRIANGLEFAN";
    default: return "?";
  }
}

// Returns an empty string when trace text is not wanted, sparing each draw the formatting. The
// longest primitive name with two ten-digit counts takes 58 characters, which fits the buffer.
std::string drawArgs(D3DPRIMITIVETYPE type, DWORD vertices, DWORD indices) {
  if (!dxcore::formatting()) return {};
  char text[80];
  std::snprintf(text, sizeof text, "%s vertices=%u indices=%u", primitiveName(type), static_cast<unsigned>(vertices),
                static_cast<unsigned>(indices));
  return text;
}

// Points and lines are DirectX primitives the rasterizer does not draw.
HRESULT checkPrimitive(D3DPRIMITIVETYPE type, raster::Primitive& out) {
  switch (type) {
    case D3DPT_TRIANGLELIST: out = raster::Primitive::TriangleList; return D3D_OK;
    case D3DPT_TRIANGLESTRIP: out = raster::Primitive::TriangleStrip; return D3D_OK;
    case D3DPT_TRIANGLEFAN: out = raster::Primitive::TriangleFan; return D3D_OK;
    case D3DPT_POINTLIST:
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP: return DDERR_UNSUPPORTED;
    default: return D3DERR_INVALIDPRIMITIVETYPE;
  }
}

// Only screen-space vertices are drawn: the program transforms its own.
HRESULT checkVertexFormat(DWORD fvf) {
  if (fvf == D3DFVF_TLVERTEX) return D3D_OK;
  // A size of zero marks a vertex code that makes no sense. A code with a real size is well formed
  // but not drawable here, hence the different error.
  return vertexSize(fvf) == 0 ? D3DERR_INVALIDVERTEXFORMAT : DDERR_UNSUPPORTED;
}

// Intersects the two rectangles. With a 640 by 480 viewport at the origin, (-10, 5)-(700, 100)
// becomes (0, 5)-(640, 100). Without an overlap the result has right <= left or bottom <= top,
// which the caller must test for.
RECT clipToViewport(const D3DRECT& r, const D3DVIEWPORT7& v) {
  RECT out{std::max<LONG>(r.x1, static_cast<LONG>(v.dwX)), std::max<LONG>(r.y1, static_cast<LONG>(v.dwY)),
           std::min<LONG>(r.x2, static_cast<LONG>(v.dwX + v.dwWidth)),
           std::min<LONG>(r.y2, static_cast<LONG>(v.dwY + v.dwHeight))};
  return out;
}

}  // namespace

void Device::bindTarget() {
  raster::Surface color = target()->rasterSurface();
  raster::Surface zbuffer = depth() ? depth()->rasterSurface() : raster::Surface{};
  // Setting a target is skipped while both surfaces are unchanged. The cached copies are updated
  // together with the rasterizer, or a later comparison would be made against the wrong surfaces.
  if (!sameSurface(color, boundColor_) || !sameSurface(zbuffer, boundDepth_)) {
    raster_.setTarget(color, zbuffer);
    boundColor_ = color;
    boundDepth_ = zbuffer;
  }
  // Sent on each bind without a comparison, so a new viewport applies even when the surfaces stay
  // the same.
  raster_.setViewport(toRasterViewport(viewport_));
}

HRESULT Device::Clear(DWORD count, LPD3DRECT rects, DWORD flags, D3DCOLOR color, D3DVALUE z, DWORD stencil) {
  std::string args =
      dxcore::text::printed("%s rects=%u color=0x%08X z=%g", dxcore::text::clearFlags(flags).c_str(),
                            static_cast<unsigned>(count), static_cast<unsigned>(color), static_cast<double>(z));
  return dxcore::traced("IDirect3DDevice7::Clear", std::move(args), [&] {
    if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) return DDERR_INVALIDPARAMS;
    if (count > 0 && rects == nullptr) return DDERR_INVALIDPARAMS;
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    if (!(z >= 0.0f && z <= 1.0f)) return DDERR_INVALIDPARAMS;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && depth() == nullptr) return D3DERR_ZBUFFER_NOTPRESENT;
    // depth() can be dereferenced here because the previous check has already returned for a
    // stencil clear without a Z-buffer.
    if ((flags & D3DCLEAR_STENCIL) && !dxcore::hasStencil(depth()->format())) return D3DERR_STENCILBUFFER_NOTPRESENT;
    if (HRESULT hr = checkTargetAlive(); hr != D3D_OK) return hr;

    std::vector<raster::Rect> areas;
    const D3DRECT whole{{0}, {0}, {static_cast<LONG>(target()->width())}, {static_cast<LONG>(target()->height())}};
    // A count of 0 still runs the loop once, with the whole target as its rectangle. That too is
    // cut to the viewport, so such a clear does not reach pixels outside it.
    for (DWORD i = 0; i < std::max<DWORD>(count, 1); ++i) {
      RECT r = clipToViewport(count ? rects[i] : whole, viewport_);
      if (r.right > r.left && r.bottom > r.top) areas.push_back(raster::Rect{r.left, r.top, r.right, r.bottom});
    }
    // Rectangles that miss the viewport are not an error: the call succeeds with nothing to do.
    if (areas.empty()) return D3D_OK;
    bindTarget();
    raster_.clear(areas.data(), static_cast<uint32_t>(areas.size()), toRasterClearFlags(flags), color, z, stencil);
    return D3D_OK;
  });
}

HRESULT Device::draw(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices, DWORD vertexCount, const WORD* indices,
                     DWORD indexCount, DWORD flags) {
  if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
  raster::Primitive primitive{};
  if (HRESULT hr = checkPrimitive(type, primitive); hr != D3D_OK) return hr;
  if (HRESULT hr = checkVertexFormat(fvf); hr != D3D_OK) return hr;
  if (flags & ~kKnownDrawFlags) return DDERR_INVALIDPARAMS;
  if (vertices == nullptr || vertexCount == 0 || vertexCount > D3DMAXNUMVERTICES) return DDERR_INVALIDPARAMS;
  // Either argument being present makes the draw indexed, so the next line can reject a pointer
  // without a count or a count without a pointer.
  const bool indexed = indices != nullptr || indexCount != 0;
  if (indexed && (indices == nullptr || indexCount == 0 || indexCount > kMaxIndices)) return DDERR_INVALIDPARAMS;
  // Each index is checked before the rasterizer sees it, because one beyond the array would read
  // foreign memory. With 4 vertices, indices 0 to 3 pass and 4 fails the whole call.
  if (indexed && std::any_of(indices, indices + indexCount, [&](WORD i) { return i >= vertexCount; }))
    return DDERR_INVALIDPARAMS;
  if (HRESULT hr = checkTargetAlive(); hr != D3D_OK) return hr;

  bindTarget();

  // The views live outside the loop because textures holds pointers into them, which must stay
  // valid until the rasterizer call below.
  raster::Surface textureViews[2];
  const raster::Surface* textures[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; ++i) {
    ddraw::Surface* texture = ddraw::Surface::from(textures_[i].get());
    if (texture == nullptr) continue;
    textureViews[i] = texture->rasterSurface();
    // A bound texture without pixel memory is treated like an empty stage, and the draw goes on.
    if (textureViews[i].bits != nullptr) textures[i] = &textureViews[i];
  }
  // The rasterizer copies what it keeps of the vertices and indices: the program
  // may reuse its arrays as soon as the call returns.
  raster::Draw call;
  call.primitive = primitive;
  // The cast relies on checkVertexFormat having accepted only D3DFVF_TLVERTEX, so raster::Vertex
  // must keep that layout.
  call.vertices = static_cast<const raster::Vertex*>(vertices);
  call.vertexCount = vertexCount;
  call.indices = indexed ? indices : nullptr;
  // Without indices the vertices are taken in order, so 6 plain vertices give a count of 6, as 6
  // indices would.
  call.indexCount = indexed ? indexCount : vertexCount;
  raster_.draw(compileState(state_, boundDepth_.bits != nullptr), textures, call);
  return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD vertexCount, DWORD flags) {
  return dxcore::traced("IDirect3DDevice7::DrawPrimitive", drawArgs(type, vertexCount, 0),
                        [&] { return draw(type, fvf, vertices, vertexCount, nullptr, 0, flags); });
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD vertexCount,
                                     LPWORD indices, DWORD indexCount, DWORD flags) {
  return dxcore::traced("IDirect3DDevice7::DrawIndexedPrimitive", drawArgs(type, vertexCount, indexCount), [&] {
    // Needed here because draw would take a null pointer with a count of 0 for a plain, unindexed
    // draw and accept it.
    if (indices == nullptr || indexCount == 0) return DDERR_INVALIDPARAMS;
    return draw(type, fvf, vertices, vertexCount, indices, indexCount, flags);
  });
}

HRESULT Device::DrawPrimitiveVB(D3DPRIMITIVETYPE type, LPDIRECT3DVERTEXBUFFER7 buffer, DWORD start, DWORD count,
                                DWORD flags) {
  return dxcore::traced("IDirect3DDevice7::DrawPrimitiveVB", drawArgs(type, count, 0), [&] {
    VertexBuffer* vb = VertexBuffer::from(buffer);
    if (vb == nullptr) return DDERR_INVALIDPARAMS;
    if (vb->locked()) return D3DERR_VERTEXBUFFERLOCKED;
    // The sum is made in 64 bits. In 32 bits, a start of 0xFFFFFFFF with a count of 2 would wrap
    // to 1 and pass.
    if (uint64_t{start} + count > vb->vertexCount()) return DDERR_INVALIDPARAMS;
    const uint8_t* first = vb->data() + static_cast<size_t>(start) * vertexSize(vb->fvf());
    return draw(type, vb->fvf(), first, count, nullptr, 0, flags);
  });
}

// Indices count from `start`: index i names vertex start + i of the buffer.
HRESULT Device::DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE type, LPDIRECT3DVERTEXBUFFER7 buffer, DWORD start, DWORD count,
                                       LPWORD indices, DWORD indexCount, DWORD flags) {
  return dxcore::traced("IDirect3DDevice7::DrawIndexedPrimitiveVB", drawArgs(type, count, indexCount), [&] {
    VertexBuffer* vb = VertexBuffer::from(buffer);
    if (vb == nullptr || indices == nullptr || indexCount == 0) return DDERR_INVALIDPARAMS;
    if (vb->locked()) return D3DERR_VERTEXBUFFERLOCKED;
    if (uint64_t{start} + count > vb->vertexCount()) return DDERR_INVALIDPARAMS;
    // Moving the base pointer makes draw check indices against count, not the buffer size. With
    // start 10 and count 4, index 3 reads vertex 13, and index 4 is refused even if the buffer
    // goes on.
    const uint8_t* first = vb->data() + static_cast<size_t>(start) * vertexSize(vb->fvf());
    return draw(type, vb->fvf(), first, count, indices, indexCount, flags);
  });
}

}  // namespace d3d
