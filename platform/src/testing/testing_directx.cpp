// The DirectX half of the test API.
#include "platform/testing_directx.h"

#include "dxcore/calls.h"
#include "ddraw/display.h"
#include "ddraw/driver.h"
#include "ddraw/surface.h"

namespace platform::testing {

bool injectDxFailure(const std::string& method, HRESULT result, int count, int skip) {
  return dxcore::inject(method, result, count, skip);
}

int pendingDxFailures(const std::string& method) { return dxcore::pending(method); }

void clearDxFailures() { dxcore::clearInjections(); }

// Builds a new vector in the log's own order, so entries already returned stay in the caller's
// list when clearDxCallLog runs later.
std::vector<DxCall> dxCalls() {
  std::vector<DxCall> out;
  for (const auto& call : dxcore::loggedCalls()) out.push_back({call.method, call.args, call.result});
  return out;
}

std::vector<DxCall> dxCalls(const std::string& method) {
  std::vector<DxCall> out;
  // The whole name must match, case included; a method that was never logged gives an empty
  // vector.
  for (const auto& call : dxcore::loggedCalls())
    if (method == call.method) out.push_back({call.method, call.args, call.result});
  return out;
}

uint64_t dxCallCount(const std::string& method) { return dxcore::callCount(method); }

void clearDxCallLog() { dxcore::clearLog(); }

void stopWatchingDxCalls() { dxcore::stopWatching(); }

void loseDxSurfaces() { ddraw::loseVideoSurfaces(); }

bool loseDxSurface(IDirectDrawSurface7* surface) {
  ddraw::Surface* ours = ddraw::Surface::from(surface);
  // The null test comes first because the memory check dereferences the pointer. A surface outside
  // video memory is left untouched and reported as false.
  if (ours == nullptr || !ours->inVideoMemory()) return false;
  ours->lose();
  // Reports the state read back after lose(), not merely that the call was made.
  return ours->lost();
}

VideoMemoryUse videoMemoryInUse(int driverIndex) {
  VideoMemoryUse use;
  auto driver = ddraw::driverAt(driverIndex);
  // An index without a driver returns the record as default-constructed, with no error raised.
  if (!driver) return use;
  use.local = driver->used(ddraw::Pool::Local);
  use.zBuffer = driver->used(ddraw::Pool::ZBuffer);
  use.texture = driver->used(ddraw::Pool::Texture);
  return use;
}

}  // namespace platform::testing
