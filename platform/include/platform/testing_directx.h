// The DirectX half of the test API: make the next calls of a named method fail,
// read the log of DirectX calls, and take video memory away from surfaces as a
// mode change by another program would. Everything is dropped when the machine is
// reset. Method names are "Interface::Method" ("IDirectDraw7::CreateSurface",
// "IDirectDrawSurface7::Flip", "IDirect3DDevice7::Clear", ...) or the name of an
// entry point ("DirectDrawCreateEx", "DirectDrawEnumerateExA").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dx7.h"

namespace platform::testing {

// After `skip` more calls of `method` go through, the next `count` calls return
// `result` without doing anything (the call is still logged): skip 1 fails the
// second surface a set-up creates, say. Returns false, and injects nothing, for a
// name that is not a DirectX method of this layer or a count below 1.
bool injectDxFailure(const std::string& method, HRESULT result, int count = 1, int skip = 0);
// Calls of `method` still waiting for an injected failure (skipped ones not counted).
int pendingDxFailures(const std::string& method);
void clearDxFailures();

// One logged call: the method's name, a short text of its arguments, flags
// spelled with their DirectX names ("DDFLIP_WAIT|DDFLIP_NOVSYNC"), and the result
// the caller got (an injected failure included; DD_OK while the call has not
// returned). Every wait for the vertical blank is logged too, as "VerticalBlank"
// with the method that waited ("Flip" or "WaitForVerticalBlank"). The log keeps
// the most recent calls; the counts below are kept until the log is cleared.
struct DxCall {
  std::string method;
  std::string args;
  HRESULT result = DD_OK;
};
std::vector<DxCall> dxCalls();
std::vector<DxCall> dxCalls(const std::string& method);
uint64_t dxCallCount(const std::string& method);
void clearDxCallLog();
// Until the next reset or injected failure, the calls are not logged, counted or
// spelled out, as in a program's own run (a trace still shows them); the log and
// the failures waiting are dropped. For a benchmark that sets its machine up
// through this API and measures the calls themselves.
void stopWatchingDxCalls();

// Every surface that lives in video memory (flipping chains, primary surfaces,
// video-memory surfaces; not system-memory or managed textures) is lost, as when
// another program takes the display.
void loseDxSurfaces();
// One surface is lost; false when it is not one of ours or cannot be lost.
bool loseDxSurface(IDirectDrawSurface7* surface);

// Bytes of the driver's video memory in use by surfaces, per pool; the driver is
// its index in the machine description.
struct VideoMemoryUse {
  uint64_t local = 0;    // the main pool (shared by everything without separate pools)
  uint64_t zBuffer = 0;  // the separate Z-buffer pool, when the driver has one
  uint64_t texture = 0;  // the separate texture pool, when the driver has one
};
VideoMemoryUse videoMemoryInUse(int driverIndex);

}  // namespace platform::testing
