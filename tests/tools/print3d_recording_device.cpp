/*
 * Forwards each device call to the wrapped real device and hands back its result unchanged,
 * leaving a trace of many of them on the way. Calls that set or read states and textures, indexed
 * draws and texture loads are logged with selected arguments; a second group is noted by name
 * alone, and several plain queries pass without a trace. Records are added before the call is
 * forwarded, so the log follows the order of calls and also holds those the real device refuses.
 * Tests then pick records out by method name.
 */
#include "print3d_recording_device.h"

// Returns copies in call order, matched on the exact method name. An empty result can mean that
// the method was not called, but also that it is one which leaves no record, such as GetViewport,
// or that the name is misspelt.
std::vector<Print3DRecordedCall> Print3DRecordingDevice::callsOf(const std::string& method) const {
  std::vector<Print3DRecordedCall> found;
  for (const Print3DRecordedCall& call : calls) {
    if (call.method == method) found.push_back(call);
  }
  return found;
}

// The interface comes from the real device, so calls made through it bypass the log.
HRESULT Print3DRecordingDevice::QueryInterface(REFIID riid, void** object) {
  return real_->QueryInterface(riid, object);
}

HRESULT Print3DRecordingDevice::GetCaps(LPD3DDEVICEDESC7 desc) {
  note("GetCaps");
  return real_->GetCaps(desc);
}

// The record says what was asked for, not whether it succeeded. For example, setting
// D3DRENDERSTATE_ZFUNC to D3DCMP_ALWAYS logs state 23 and value 8.
HRESULT Print3DRecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  Print3DRecordedCall call{"SetRenderState"};
  call.state = (DWORD)state;
  call.value = value;
  calls.push_back(call);
  return real_->SetRenderState(state, value);
}

// Only the state is logged; the value is not known until the real device answers, after the record
// is stored.
HRESULT Print3DRecordingDevice::GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) {
  Print3DRecordedCall call{"GetRenderState"};
  call.state = (DWORD)state;
  calls.push_back(call);
  return real_->GetRenderState(state, value);
}

// The log shows which stage was asked about, not the texture that came back.
HRESULT Print3DRecordingDevice::GetTexture(DWORD stage, LPDIRECTDRAWSURFACE7* texture) {
  Print3DRecordedCall call{"GetTexture"};
  call.stage = stage;
  calls.push_back(call);
  return real_->GetTexture(stage, texture);
}

// A null texture, which unbinds the stage, is logged as a null surface. Treat the logged surface
// as an identity to compare, since no AddRef is called on it here.
HRESULT Print3DRecordingDevice::SetTexture(DWORD stage, LPDIRECTDRAWSURFACE7 texture) {
  Print3DRecordedCall call{"SetTexture"};
  call.stage = stage;
  call.surface = texture;
  calls.push_back(call);
  return real_->SetTexture(stage, texture);
}

// Stage and state are both kept, because each stage has its own copy of a state.
HRESULT Print3DRecordingDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, LPDWORD value) {
  Print3DRecordedCall call{"GetTextureStageState"};
  call.stage = stage;
  call.state = (DWORD)state;
  calls.push_back(call);
  return real_->GetTextureStageState(stage, state, value);
}

// The state field is shared with the render states, whose numbers overlap: 16 is D3DTSS_MAGFILTER
// here but D3DRENDERSTATE_LASTPIXEL in SetRenderState. Select by method before comparing states.
HRESULT Print3DRecordingDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  Print3DRecordedCall call{"SetTextureStageState"};
  call.stage = stage;
  call.state = (DWORD)state;
  call.value = value;
  calls.push_back(call);
  return real_->SetTextureStageState(stage, state, value);
}

HRESULT Print3DRecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices,
                                                     DWORD vertexCount, LPWORD indices, DWORD indexCount, DWORD flags) {
  Print3DRecordedCall call{"DrawIndexedPrimitive"};
  call.primitive = (DWORD)type;
  call.vertexFormat = fvf;
  call.flags = flags;
  // Vertices are copied because the caller may reuse its array after the call. Only this format is
  // read as TLVertex; another has a different layout and the cast would misread it. Such a draw
  // keeps its format and indices, but its vertex list is not filled and the vertex count is not
  // stored.
  if (vertices && fvf == D3DFVF_TLVERTEX) {
    const TLVertex* v = static_cast<const TLVertex*>(vertices);
    call.vertices.assign(v, v + vertexCount);
  }
  // Indices are copied whatever the vertex format. A quad drawn as two triangles gives 4 vertices
  // and 6 indices.
  if (indices) call.indices.assign(indices, indices + indexCount);
  calls.push_back(call);
  return real_->DrawIndexedPrimitive(type, fvf, vertices, vertexCount, indices, indexCount, flags);
}

// Logs the destination in the same field SetTexture uses, so an upload can be matched to a later
// bind. The source, point and rectangle are not kept.
HRESULT Print3DRecordingDevice::Load(LPDIRECTDRAWSURFACE7 destination, LPPOINT point, LPDIRECTDRAWSURFACE7 source,
                                     LPRECT rect, DWORD flags) {
  Print3DRecordedCall call{"Load"};
  call.surface = destination;
  call.flags = flags;
  calls.push_back(call);
  return real_->Load(destination, point, source, rect, flags);
}

// The rest only pass through, noted by name.
HRESULT Print3DRecordingDevice::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID arg) {
  // Noted before forwarding, since the callback runs inside the real call.
  note("EnumTextureFormats");
  return real_->EnumTextureFormats(callback, arg);
}
HRESULT Print3DRecordingDevice::BeginScene() {
  note("BeginScene");
  return real_->BeginScene();
}
HRESULT Print3DRecordingDevice::EndScene() {
  note("EndScene");
  return real_->EndScene();
}
// Queries like this one leave no record, so they do not disturb checks on the order of calls.
HRESULT Print3DRecordingDevice::GetDirect3D(LPDIRECT3D7* d3d) { return real_->GetDirect3D(d3d); }
HRESULT Print3DRecordingDevice::SetRenderTarget(LPDIRECTDRAWSURFACE7 target, DWORD flags) {
  note("SetRenderTarget");
  return real_->SetRenderTarget(target, flags);
}
HRESULT Print3DRecordingDevice::GetRenderTarget(LPDIRECTDRAWSURFACE7* target) { return real_->GetRenderTarget(target); }
HRESULT Print3DRecordingDevice::Clear(DWORD count, LPD3DRECT rects, DWORD flags, D3DCOLOR colour, D3DVALUE z,
                                      DWORD stencil) {
  // The fixture's ClearTarget goes straight to the real device, so its clears do not appear here.
  note("Clear");
  return real_->Clear(count, rects, flags, colour, z, stencil);
}
// The matrix is not kept, and MultiplyTransform is noted under its own name, so a check on
// transform changes has to look for both.
HRESULT Print3DRecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE type, LPD3DMATRIX matrix) {
  note("SetTransform");
  return real_->SetTransform(type, matrix);
}
HRESULT Print3DRecordingDevice::GetTransform(D3DTRANSFORMSTATETYPE type, LPD3DMATRIX matrix) {
  return real_->GetTransform(type, matrix);
}
HRESULT Print3DRecordingDevice::SetViewport(LPD3DVIEWPORT7 viewport) {
  note("SetViewport");
  return real_->SetViewport(viewport);
}
HRESULT Print3DRecordingDevice::MultiplyTransform(D3DTRANSFORMSTATETYPE type, LPD3DMATRIX matrix) {
  note("MultiplyTransform");
  return real_->MultiplyTransform(type, matrix);
}
HRESULT Print3DRecordingDevice::GetViewport(LPD3DVIEWPORT7 viewport) { return real_->GetViewport(viewport); }
HRESULT Print3DRecordingDevice::SetMaterial(LPD3DMATERIAL7 material) {
  note("SetMaterial");
  return real_->SetMaterial(material);
}
HRESULT Print3DRecordingDevice::GetMaterial(LPD3DMATERIAL7 material) { return real_->GetMaterial(material); }
HRESULT Print3DRecordingDevice::SetLight(DWORD index, LPD3DLIGHT7 light) {
  note("SetLight");
  return real_->SetLight(index, light);
}
HRESULT Print3DRecordingDevice::GetLight(DWORD index, LPD3DLIGHT7 light) { return real_->GetLight(index, light); }
// Between this call and EndStateBlock, Direct3D captures state changes into the block instead of
// applying them. They are still logged as usual, so a record made there does not show that the
// device's state changed.
HRESULT Print3DRecordingDevice::BeginStateBlock() {
  note("BeginStateBlock");
  return real_->BeginStateBlock();
}
HRESULT Print3DRecordingDevice::EndStateBlock(LPDWORD handle) {
  note("EndStateBlock");
  return real_->EndStateBlock(handle);
}
// Unlike Load, this does not log which texture was meant.
HRESULT Print3DRecordingDevice::PreLoad(LPDIRECTDRAWSURFACE7 texture) {
  note("PreLoad");
  return real_->PreLoad(texture);
}
// Neither vertices nor format are kept; a test that inspects geometry needs DrawIndexedPrimitive.
HRESULT Print3DRecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD count,
                                              DWORD flags) {
  note("DrawPrimitive");
  return real_->DrawPrimitive(type, fvf, vertices, count, flags);
}
HRESULT Print3DRecordingDevice::SetClipStatus(LPD3DCLIPSTATUS status) {
  note("SetClipStatus");
  return real_->SetClipStatus(status);
}
HRESULT Print3DRecordingDevice::GetClipStatus(LPD3DCLIPSTATUS status) { return real_->GetClipStatus(status); }
// Each draw method has its own name in the log, so a count of all draws must add up the separate
// names.
HRESULT Print3DRecordingDevice::DrawPrimitiveStrided(D3DPRIMITIVETYPE type, DWORD fvf,
                                                     LPD3DDRAWPRIMITIVESTRIDEDDATA data, DWORD count, DWORD flags) {
  note("DrawPrimitiveStrided");
  return real_->DrawPrimitiveStrided(type, fvf, data, count, flags);
}
HRESULT Print3DRecordingDevice::DrawIndexedPrimitiveStrided(D3DPRIMITIVETYPE type, DWORD fvf,
                                                            LPD3DDRAWPRIMITIVESTRIDEDDATA data, DWORD count,
                                                            LPWORD indices, DWORD indexCount, DWORD flags) {
  note("DrawIndexedPrimitiveStrided");
  return real_->DrawIndexedPrimitiveStrided(type, fvf, data, count, indices, indexCount, flags);
}
HRESULT Print3DRecordingDevice::DrawPrimitiveVB(D3DPRIMITIVETYPE type, LPDIRECT3DVERTEXBUFFER7 buffer, DWORD start,
                                                DWORD count, DWORD flags) {
  note("DrawPrimitiveVB");
  return real_->DrawPrimitiveVB(type, buffer, start, count, flags);
}
HRESULT Print3DRecordingDevice::DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE type, LPDIRECT3DVERTEXBUFFER7 buffer,
                                                       DWORD start, DWORD count, LPWORD indices, DWORD indexCount,
                                                       DWORD flags) {
  note("DrawIndexedPrimitiveVB");
  return real_->DrawIndexedPrimitiveVB(type, buffer, start, count, indices, indexCount, flags);
}
// Leaves no record; the real device writes the results straight into the caller's array.
HRESULT Print3DRecordingDevice::ComputeSphereVisibility(LPD3DVECTOR centres, LPD3DVALUE radii, DWORD count, DWORD flags,
                                                        LPDWORD results) {
  return real_->ComputeSphereVisibility(centres, radii, count, flags, results);
}
HRESULT Print3DRecordingDevice::ValidateDevice(LPDWORD passes) { return real_->ValidateDevice(passes); }
// One record can stand for many state changes: the real device applies them itself, so no
// SetRenderState or SetTexture records appear for them.
HRESULT Print3DRecordingDevice::ApplyStateBlock(DWORD handle) {
  note("ApplyStateBlock");
  return real_->ApplyStateBlock(handle);
}
HRESULT Print3DRecordingDevice::CaptureStateBlock(DWORD handle) {
  note("CaptureStateBlock");
  return real_->CaptureStateBlock(handle);
}
HRESULT Print3DRecordingDevice::DeleteStateBlock(DWORD handle) {
  note("DeleteStateBlock");
  return real_->DeleteStateBlock(handle);
}
// The new handle is not logged, so later apply or delete records cannot be tied to a particular
// block.
HRESULT Print3DRecordingDevice::CreateStateBlock(D3DSTATEBLOCKTYPE type, LPDWORD handle) {
  note("CreateStateBlock");
  return real_->CreateStateBlock(type, handle);
}
HRESULT Print3DRecordingDevice::LightEnable(DWORD index, BOOL enable) {
  note("LightEnable");
  return real_->LightEnable(index, enable);
}
HRESULT Print3DRecordingDevice::GetLightEnable(DWORD index, BOOL* enable) {
  return real_->GetLightEnable(index, enable);
}
HRESULT Print3DRecordingDevice::SetClipPlane(DWORD index, D3DVALUE* plane) {
  note("SetClipPlane");
  return real_->SetClipPlane(index, plane);
}
HRESULT Print3DRecordingDevice::GetClipPlane(DWORD index, D3DVALUE* plane) { return real_->GetClipPlane(index, plane); }
HRESULT Print3DRecordingDevice::GetInfo(DWORD id, LPVOID info, DWORD size) { return real_->GetInfo(id, info, size); }
