// A Direct3D 7 device: a render target with its Z-buffer, one state block,
// bound textures and a viewport; draws go to the device's own rasterizer.
#pragma once

#include <memory>
#include <vector>

#include "ddraw/surface.h"
#include "dxcore/com.h"
#include "dxcore/rendering.h"
#include "platform/dx7.h"
#include "platform/machine.h"
#include "raster/raster.h"
#include "state_block.h"

namespace d3d {

// Carries out Direct3D 7 calls by keeping the current surfaces, states, viewport and scene flag
// here and handing them to a software-driven rasterizer object at draw time. The user-memory and
// vertex-buffer draw calls meet in one private draw, which checks arguments, binds the target and
// passes the vertices on. Clear shares that binding step but skips the scene test. Rendering may
// still be queued after a call returns, so the RenderingClient overrides let other code finish it,
// ask about it or wait for a copy. A target must be attached before a Clear or a draw.
class Direct3D;

// The rasterizer path each kind of device runs.
raster::Mode rasterModeFor(const platform::DeviceSpec& device);

class Device final : public dxcore::ComObject<Device, IDirect3DDevice7>, public dxcore::RenderingClient {
 public:
  // The constructor is private and takes no target, so a device is made here, where a refusal can
  // come back as an HRESULT.
  static HRESULT create(Direct3D* direct3D, const platform::DeviceSpec& spec, LPDIRECTDRAWSURFACE7 target,
                        LPDIRECT3DDEVICE7* out);
  ~Device();

  const StateBlock& states() const { return state_; }
  // Asks the rasterizer itself rather than keeping a second copy of the mode, so the two cannot
  // disagree.
  raster::Mode rasterMode() const { return raster_.mode(); }
  void finishRendering() override;
  bool renderingQueued() const override { return raster_.queued(); }
  uint64_t copyAfterRendering(const dxcore::PixelRows& rows, uint8_t* to, int32_t toPitch) override;
  // The ticket is passed straight to the rasterizer, so it must be one this device's rasterizer
  // gave out.
  void waitForCopy(uint64_t ticket) override { raster_.waitFor(ticket); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  HRESULT STDMETHODCALLTYPE GetCaps(LPD3DDEVICEDESC7 desc) override;
  HRESULT STDMETHODCALLTYPE EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) override;
  HRESULT STDMETHODCALLTYPE BeginScene() override;
  HRESULT STDMETHODCALLTYPE EndScene() override;
  HRESULT STDMETHODCALLTYPE GetDirect3D(LPDIRECT3D7* direct3D) override;
  HRESULT STDMETHODCALLTYPE SetRenderTarget(LPDIRECTDRAWSURFACE7 target, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE GetRenderTarget(LPDIRECTDRAWSURFACE7* target) override;
  HRESULT STDMETHODCALLTYPE Clear(DWORD count, LPD3DRECT rects, DWORD flags, D3DCOLOR color, D3DVALUE z,
                                  DWORD stencil) override;
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE type, LPD3DMATRIX matrix) override;
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE type, LPD3DMATRIX matrix) override;
  HRESULT STDMETHODCALLTYPE SetViewport(LPD3DVIEWPORT7 viewport) override;
  HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE type, LPD3DMATRIX matrix) override;
  HRESULT STDMETHODCALLTYPE GetViewport(LPD3DVIEWPORT7 viewport) override;
  HRESULT STDMETHODCALLTYPE SetMaterial(LPD3DMATERIAL7) override;
  HRESULT STDMETHODCALLTYPE GetMaterial(LPD3DMATERIAL7) override;
  HRESULT STDMETHODCALLTYPE SetLight(DWORD, LPD3DLIGHT7) override;
  HRESULT STDMETHODCALLTYPE GetLight(DWORD, LPD3DLIGHT7) override;
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) override;
  HRESULT STDMETHODCALLTYPE BeginStateBlock() override;
  HRESULT STDMETHODCALLTYPE EndStateBlock(LPDWORD) override;
  HRESULT STDMETHODCALLTYPE PreLoad(LPDIRECTDRAWSURFACE7) override;
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD vertexCount,
                                          DWORD flags) override;
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD vertexCount,
                                                 LPWORD indices, DWORD indexCount, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE SetClipStatus(LPD3DCLIPSTATUS) override;
  HRESULT STDMETHODCALLTYPE GetClipStatus(LPD3DCLIPSTATUS) override;
  HRESULT STDMETHODCALLTYPE DrawPrimitiveStrided(D3DPRIMITIVETYPE, DWORD, LPD3DDRAWPRIMITIVESTRIDEDDATA, DWORD,
                                                 DWORD) override;
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveStrided(D3DPRIMITIVETYPE, DWORD, LPD3DDRAWPRIMITIVESTRIDEDDATA, DWORD,
                                                        LPWORD, DWORD, DWORD) override;
  HRESULT STDMETHODCALLTYPE DrawPrimitiveVB(D3DPRIMITIVETYPE type, LPDIRECT3DVERTEXBUFFER7 buffer, DWORD start,
                                            DWORD count, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE type, LPDIRECT3DVERTEXBUFFER7 buffer, DWORD start,
                                                   DWORD count, LPWORD indices, DWORD indexCount,
                                                   DWORD flags) override;
  HRESULT STDMETHODCALLTYPE ComputeSphereVisibility(LPD3DVECTOR, LPD3DVALUE, DWORD, DWORD, LPDWORD) override;
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD stage, LPDIRECTDRAWSURFACE7* texture) override;
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, LPDIRECTDRAWSURFACE7 texture) override;
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, LPDWORD value) override;
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;
  HRESULT STDMETHODCALLTYPE ValidateDevice(LPDWORD passes) override;
  HRESULT STDMETHODCALLTYPE ApplyStateBlock(DWORD) override;
  HRESULT STDMETHODCALLTYPE CaptureStateBlock(DWORD) override;
  HRESULT STDMETHODCALLTYPE DeleteStateBlock(DWORD) override;
  HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE, LPDWORD) override;
  HRESULT STDMETHODCALLTYPE Load(LPDIRECTDRAWSURFACE7 destination, LPPOINT destinationPoint,
                                 LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE LightEnable(DWORD, BOOL) override;
  HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD, BOOL*) override;
  HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD, D3DVALUE*) override;
  HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD, D3DVALUE*) override;
  HRESULT STDMETHODCALLTYPE GetInfo(DWORD, LPVOID, DWORD) override;

 private:
  Device(Direct3D* direct3D, const platform::DeviceSpec& spec);

  // Whether this device can draw into `target` (and its attached Z-buffer).
  HRESULT checkTarget(ddraw::Surface* target) const;
  void attachTarget(ddraw::Surface* target);
  // The pointer is borrowed from target_ and goes stale if that reference is replaced. Clear and
  // bindTarget use it without a null test.
  ddraw::Surface* target() const { return ddraw::Surface::from(target_.get()); }
  // Null when the target has no Z-buffer, so callers must test it. Clear turns that case into an
  // error, while bindTarget passes an empty surface instead.
  ddraw::Surface* depth() const { return ddraw::Surface::from(depth_.get()); }
  // Clear and draw call this after their argument checks and before bindTarget, so a failing
  // target is reported before its pixel memory is looked up.
  HRESULT checkTargetAlive() const;
  // Hands the current target, Z-buffer and viewport to the rasterizer when they
  // changed since the last draw.
  void bindTarget();
  // Callers without indices pass nullptr and 0. One of the two alone is an error, not a request
  // for a plain draw.
  HRESULT draw(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices, DWORD vertexCount, const WORD* indices,
               DWORD indexCount, DWORD flags);
  D3DMATRIX* transform(D3DTRANSFORMSTATETYPE type);

  // The held reference keeps the parent object alive for as long as the device exists.
  dxcore::ComPtr<IDirect3D7> direct3D_;
  platform::DeviceSpec spec_;
  raster::Rasterizer raster_;
  dxcore::ComPtr<IDirectDrawSurface7> target_;
  dxcore::ComPtr<IDirectDrawSurface7> depth_;
  // Indexed by stage. A draw reads entries 0 and 1, so a texture bound at a higher stage does not
  // reach the rasterizer.
  dxcore::ComPtr<IDirectDrawSurface7> textures_[kStageCount];
  // Translated anew for each draw by compileState, so a changed state takes effect at the next
  // draw with no dirty flag to maintain.
  StateBlock state_;
  // Serves two purposes: it is given to the rasterizer when the target is bound, and it cuts the
  // rectangles of Clear. While it is still zero-sized, a valid Clear succeeds without touching a
  // pixel.
  D3DVIEWPORT7 viewport_{};
  // A draw outside a scene fails with D3DERR_SCENE_NOT_IN_SCENE before its other arguments are
  // looked at.
  bool inScene_ = false;
  // In the order given, texture 0 follows two single matrices and four world matrices, at index 6
  // of 14. Draws do not read this array, since their vertices arrive already in screen space.
  D3DMATRIX transforms_[2 + 4 + 8]{};  // view, projection, world 0-3, texture 0-7

  // What the rasterizer holds now.
  raster::Surface boundColor_{};
  // Besides showing whether a rebind is needed, its bits pointer tells compileState whether there
  // is a Z-buffer. That makes it valid for a draw only after bindTarget has run.
  raster::Surface boundDepth_{};
};

}  // namespace d3d
