// A Direct3D device that records what the overlay asks of it and passes every
// call on to a real device: the order of state changes, the vertices and indices
// of every indexed draw, the textures bound. The real device still draws.
#pragma once

#include <string>
#include <vector>

#include "d3dt_math.h"
#include "platform/dx7.h"

// Wraps a device behind the same interface and keeps a growing log of records, one struct shape
// serving for the different methods. Code under test is given the wrapper in place of the real
// device; a test then reads the log in call order or picks out one method by name. Fields that a
// method has no argument for keep their zero, null or empty defaults, so the method name must be
// looked at before the other fields mean anything. The log lasts until it is cleared, while device
// state lives in the wrapped device.
struct Print3DRecordedCall {
  explicit Print3DRecordedCall(const char* name) : method(name) {}

  std::string method;
  // 0 is also a valid stage, so it does not show by itself that the method had one.
  DWORD stage = 0;  // texture stage, where the method has one
  // Render states and texture stage states are separate enumerations sharing this field, so the
  // same number means different things under different methods.
  DWORD state = 0;  // render state or texture stage state
  DWORD value = 0;
  // A plain pointer with no destructor here to release it: good for comparing identity, not for
  // keeping a surface alive. Null is the default and also what SetTexture takes to unbind a stage.
  LPDIRECTDRAWSURFACE7 surface = nullptr;  // texture set or loaded
  // The record owns these elements, so they outlast the caller's own array.
  std::vector<TLVertex> vertices;          // indexed draws
  std::vector<WORD> indices;
  DWORD vertexFormat = 0;
  DWORD primitive = 0;
  DWORD flags = 0;
};

class Print3DRecordingDevice final : public IDirect3DDevice7 {
 public:
  // Stores the pointer without AddRef or a null check; the real device must outlive this object's
  // use.
  explicit Print3DRecordingDevice(LPDIRECT3DDEVICE7 real) : real_(real) {}

  // Appending may reallocate, so references to earlier records do not survive further device
  // calls.
  std::vector<Print3DRecordedCall> calls;
  // The calls of one method, in order.
  std::vector<Print3DRecordedCall> callsOf(const std::string& method) const;
  // Drops the records only. Clearing after setup makes the next recorded call calls[0], but states
  // set earlier stay in force on the real device.
  void clear() { calls.clear(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  // No counting: Release never deletes, so the object can live on the stack and its owner decides
  // its lifetime. Neither call changes the real device's count.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE GetCaps(LPD3DDEVICEDESC7 desc) override;
  HRESULT STDMETHODCALLTYPE EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID arg) override;
  HRESULT STDMETHODCALLTYPE BeginScene() override;
  HRESULT STDMETHODCALLTYPE EndScene() override;
  HRESULT STDMETHODCALLTYPE GetDirect3D(LPDIRECT3D7* d3d) override;
  HRESULT STDMETHODCALLTYPE SetRenderTarget(LPDIRECTDRAWSURFACE7 target, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE GetRenderTarget(LPDIRECTDRAWSURFACE7* target) override;
  HRESULT STDMETHODCALLTYPE Clear(DWORD count, LPD3DRECT rects, DWORD flags, D3DCOLOR colour, D3DVALUE z,
                                  DWORD stencil) override;
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE type, LPD3DMATRIX matrix) override;
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE type, LPD3DMATRIX matrix) override;
  HRESULT STDMETHODCALLTYPE SetViewport(LPD3DVIEWPORT7 viewport) override;
  HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE type, LPD3DMATRIX matrix) override;
  HRESULT STDMETHODCALLTYPE GetViewport(LPD3DVIEWPORT7 viewport) override;
  HRESULT STDMETHODCALLTYPE SetMaterial(LPD3DMATERIAL7 material) override;
  HRESULT STDMETHODCALLTYPE GetMaterial(LPD3DMATERIAL7 material) override;
  HRESULT STDMETHODCALLTYPE SetLight(DWORD index, LPD3DLIGHT7 light) override;
  HRESULT STDMETHODCALLTYPE GetLight(DWORD index, LPD3DLIGHT7 light) override;
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) override;
  HRESULT STDMETHODCALLTYPE BeginStateBlock() override;
  HRESULT STDMETHODCALLTYPE EndStateBlock(LPDWORD handle) override;
  HRESULT STDMETHODCALLTYPE PreLoad(LPDIRECTDRAWSURFACE7 texture) override;
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD count,
                                          DWORD flags) override;
  // The two counts are independent: a quad drawn as a triangle list has 4 vertices and 6 indices.
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD vertexCount,
                                                 LPWORD indices, DWORD indexCount, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE SetClipStatus(LPD3DCLIPSTATUS status) override;
  HRESULT STDMETHODCALLTYPE GetClipStatus(LPD3DCLIPSTATUS status) override;
  HRESULT STDMETHODCALLTYPE DrawPrimitiveStrided(D3DPRIMITIVETYPE type, DWORD fvf, LPD3DDRAWPRIMITIVESTRIDEDDATA data,
                                                 DWORD count, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveStrided(D3DPRIMITIVETYPE type, DWORD fvf,
                                                        LPD3DDRAWPRIMITIVESTRIDEDDATA data, DWORD count, LPWORD indices,
                                                        DWORD indexCount, DWORD flags) override;
  // Vertices arrive as a buffer object and a start position, not as an array to copy from.
  HRESULT STDMETHODCALLTYPE DrawPrimitiveVB(D3DPRIMITIVETYPE type, LPDIRECT3DVERTEXBUFFER7 buffer, DWORD start,
                                            DWORD count, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE type, LPDIRECT3DVERTEXBUFFER7 buffer, DWORD start,
                                                   DWORD count, LPWORD indices, DWORD indexCount, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE ComputeSphereVisibility(LPD3DVECTOR centres, LPD3DVALUE radii, DWORD count, DWORD flags,
                                                    LPDWORD results) override;
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD stage, LPDIRECTDRAWSURFACE7* texture) override;
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, LPDIRECTDRAWSURFACE7 texture) override;
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, LPDWORD value) override;
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;
  HRESULT STDMETHODCALLTYPE ValidateDevice(LPDWORD passes) override;
  // The real device sets the block's states itself, so they do not come back through
  // SetRenderState here as separate calls.
  HRESULT STDMETHODCALLTYPE ApplyStateBlock(DWORD handle) override;
  HRESULT STDMETHODCALLTYPE CaptureStateBlock(DWORD handle) override;
  HRESULT STDMETHODCALLTYPE DeleteStateBlock(DWORD handle) override;
  HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE type, LPDWORD handle) override;
  HRESULT STDMETHODCALLTYPE Load(LPDIRECTDRAWSURFACE7 destination, LPPOINT point, LPDIRECTDRAWSURFACE7 source,
                                 LPRECT rect, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE LightEnable(DWORD index, BOOL enable) override;
  HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD index, D3DVALUE* plane) override;
  HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD index, D3DVALUE* plane) override;
  HRESULT STDMETHODCALLTYPE GetInfo(DWORD id, LPVOID info, DWORD size) override;

 private:
  // Appends a record holding just the name; the other arguments have to be filled in on
  // calls.back() before the next note.
  void note(const char* method) { calls.push_back(Print3DRecordedCall{method}); }
  // Not owned: the class declares no destructor, so destroying the recorder releases nothing.
  LPDIRECT3DDEVICE7 real_;
};
