// Call counting, the bounded call log, injected failures and the trace of calls.
#include "calls.h"

#include <cstdio>
#include <deque>
#include <iterator>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "core/lifecycle.h"
#include "core/trace.h"
#include "result_names.h"

namespace dxcore {
namespace {

// The methods a test can reach. Kept in one place so that a misspelt name in a
// test is refused instead of silently injecting nothing.
constexpr const char* kMethods[] = {
    "DirectDrawEnumerateA",
    "DirectDrawEnumerateExA",
    "DirectDrawCreateEx",
    "DirectDrawCreateClipper",
    "IDirectDraw7::CreateClipper",
    "IDirectDraw7::CreateSurface",
    "IDirectDraw7::EnumDisplayModes",
    "IDirectDraw7::FlipToGDISurface",
    "IDirectDraw7::GetAvailableVidMem",
    "IDirectDraw7::GetCaps",
    "IDirectDraw7::GetDisplayMode",
    "IDirectDraw7::QueryInterface",
    "IDirectDraw7::RestoreAllSurfaces",
    "IDirectDraw7::RestoreDisplayMode",
    "IDirectDraw7::SetCooperativeLevel",
    "IDirectDraw7::SetDisplayMode",
    "IDirectDraw7::TestCooperativeLevel",
    "IDirectDraw7::WaitForVerticalBlank",
    "IDirectDrawClipper::SetHWnd",
    "IDirectDrawSurface7::AddAttachedSurface",
    "IDirectDrawSurface7::Blt",
    "IDirectDrawSurface7::DeleteAttachedSurface",
    "IDirectDrawSurface7::Flip",
    "IDirectDrawSurface7::GetAttachedSurface",
    "IDirectDrawSurface7::GetBltStatus",
    "IDirectDrawSurface7::GetSurfaceDesc",
    "IDirectDrawSurface7::IsLost",
    "IDirectDrawSurface7::Lock",
    "IDirectDrawSurface7::Restore",
    "IDirectDrawSurface7::SetClipper",
    "IDirectDrawSurface7::Unlock",
    "IDirect3D7::CreateDevice",
    "IDirect3D7::CreateVertexBuffer",
    "IDirect3D7::EnumDevices",
    "IDirect3D7::EnumZBufferFormats",
    "IDirect3DDevice7::BeginScene",
    "IDirect3DDevice7::Clear",
    "IDirect3DDevice7::DrawIndexedPrimitive",
    "IDirect3DDevice7::DrawIndexedPrimitiveVB",
    "IDirect3DDevice7::DrawPrimitive",
    "IDirect3DDevice7::DrawPrimitiveVB",
    "IDirect3DDevice7::EndScene",
    "IDirect3DDevice7::EnumTextureFormats",
    "IDirect3DDevice7::GetCaps",
    "IDirect3DDevice7::GetRenderState",
    "IDirect3DDevice7::GetRenderTarget",
    "IDirect3DDevice7::GetTexture",
    "IDirect3DDevice7::GetTextureStageState",
    "IDirect3DDevice7::GetViewport",
    "IDirect3DDevice7::Load",
    "IDirect3DDevice7::SetRenderState",
    "IDirect3DDevice7::SetRenderTarget",
    "IDirect3DDevice7::SetTexture",
    "IDirect3DDevice7::SetTextureStageState",
    "IDirect3DDevice7::SetViewport",
    "IDirect3DVertexBuffer7::Lock",
    "IDirect3DVertexBuffer7::Unlock",
};

// Long runs make hundreds of calls a frame: the log keeps the latest ones only.
constexpr size_t kLogLimit = 1u << 16;

struct Injection {
  HRESULT result = DD_OK;
  int remaining = 0;
  int skip = 0;  // calls that still go through first
};

struct CallState {
  bool keepLog = false;
  std::deque<LoggedCall> log;
  uint64_t dropped = 0;  // calls no longer in the log: log[i] is call dropped + i
  std::unordered_map<std::string_view, uint64_t> counts;
  std::map<std::string, Injection, std::less<>> injections;
};

void resetCalls();

CallState& calls() {
  static CallState state;
  return state;
}

// Registered when the program starts, not at the first call: a test resets the
// machine before any DirectX call, and that reset must already start the log.
[[maybe_unused]] const bool resetHooked = (platform::lifecycle::addResetHook(&resetCalls), true);

// Only the test API resets the machine: from then on the calls are kept for it.
void resetCalls() {
  calls() = CallState{};
  calls().keepLog = true;
  detail::watchedByTests = true;
}

platform::trace::Area areaOf(const char* method) {
  return std::string_view(method).starts_with("IDirect3D") ? platform::trace::Direct3D
                                                            : platform::trace::DirectDraw;
}

// Logs a call and returns its place in the log.
uint64_t logCall(const char* method, std::string args) {
  CallState& state = calls();
  ++state.counts[method];
  if (state.log.size() >= kLogLimit) {
    state.log.pop_front();
    ++state.dropped;
  }
  state.log.push_back({method, std::move(args)});
  return state.dropped + state.log.size() - 1;
}

HRESULT takeInjection(const char* method) {
  CallState& state = calls();
  if (state.injections.empty()) return DD_OK;
  auto it = state.injections.find(std::string_view(method));
  if (it == state.injections.end()) return DD_OK;
  if (it->second.skip > 0) {
    --it->second.skip;
    return DD_OK;
  }
  HRESULT result = it->second.result;
  if (--it->second.remaining <= 0) state.injections.erase(it);
  return result;
}

}  // namespace

namespace detail {
bool watchedByTests = false;
}

bool isKnownMethod(const std::string& method) {
  for (const char* known : kMethods)
    if (method == known) return true;
  return false;
}

std::vector<std::string> knownMethods() { return {std::begin(kMethods), std::end(kMethods)}; }

CallRecord::CallRecord(const char* method, std::string args) : method_(method) {
  platform::trace::Area area = areaOf(method);
  const bool traced = platform::trace::on(area);
  if (calls().keepLog) logged_ = logCall(method, traced ? args : std::move(args));
  if (traced) trace_.emplace(area, method, std::move(args));
  injected_ = takeInjection(method);
}

CallRecord::~CallRecord() = default;

HRESULT CallRecord::finish(HRESULT result) {
  CallState& state = calls();
  if (logged_ && *logged_ >= state.dropped && *logged_ - state.dropped < state.log.size())
    state.log[*logged_ - state.dropped].result = result;
  if (trace_) {
    std::string text = resultName(result, areaOf(method_) == platform::trace::Direct3D);
    if (injected_ != DD_OK) text += " (injected)";
    trace_->finish(text);
  }
  return result;
}

void note(const char* event, const char* detail) {
  if (calls().keepLog) logCall(event, detail);
}

HRESULT unsupported(const char* method) {
  // Once per run, not per machine reset: a test suite says it once too.
  static std::set<std::string_view> reported;
  if (reported.insert(method).second) std::fprintf(stderr, "unsupported: %s\n", method);
  return traced(method, {}, [] { return DDERR_UNSUPPORTED; });
}

bool inject(const std::string& method, HRESULT result, int count, int skip) {
  if (!isKnownMethod(method) || count <= 0 || skip < 0) return false;
  calls().injections[method] = Injection{result, count, skip};
  detail::watchedByTests = true;
  return true;
}

int pending(const std::string& method) {
  const CallState& state = calls();
  auto it = state.injections.find(method);
  return it == state.injections.end() ? 0 : it->second.remaining;
}

void clearInjections() { calls().injections.clear(); }

std::vector<LoggedCall> loggedCalls() {
  const CallState& state = calls();
  return {state.log.begin(), state.log.end()};
}

uint64_t callCount(const std::string& method) {
  const CallState& state = calls();
  auto it = state.counts.find(method);
  return it == state.counts.end() ? 0 : it->second;
}

void clearLog() {
  CallState& state = calls();
  state.dropped += state.log.size();
  state.log.clear();
  state.counts.clear();
}

void stopWatching() {
  calls() = CallState{};
  detail::watchedByTests = false;
}

}  // namespace dxcore
