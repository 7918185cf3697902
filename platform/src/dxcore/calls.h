// Every DirectX method of this layer runs through traced(): the call is traced
// with its result (VANTREL_TRACE=ddraw,d3d), counted and logged for tests, and a
// failure injected by a test is returned in place of the real work. A program run
// that traces nothing formats, counts and stores nothing: a call costs one test of
// two flags. AddRef and Release are the exception: they answer a count, not a
// result, and the layer calls them itself for every reference it takes or drops,
// so their lines would bury the program's own calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/trace.h"
#include "platform/dx7.h"

namespace dxcore {

namespace detail {
// Set once the test API watches the calls (a machine reset, an injected failure).
extern bool watchedByTests;
}  // namespace detail

// True when a call's arguments are read by anyone (a trace of DirectDraw or
// Direct3D, or the test API): argument text is built only then.
inline bool formatting() {
  using platform::trace::Area;
  return detail::watchedByTests || platform::trace::on(Area(Area::DirectDraw | Area::Direct3D));
}

// One call of a method while someone watches: logged and counted when it begins,
// traced and its result logged when it ends. Made by traced() only.
class CallRecord {
 public:
  CallRecord(const char* method, std::string args);
  CallRecord(const CallRecord&) = delete;
  CallRecord& operator=(const CallRecord&) = delete;
  ~CallRecord();
  // The failure a test injected into this call, or DD_OK when the method runs.
  HRESULT injected() const { return injected_; }
  // Records the method's result and hands it back.
  HRESULT finish(HRESULT result);

 private:
  const char* method_;
  HRESULT injected_ = DD_OK;
  std::optional<uint64_t> logged_;  // the call's place in the log
  std::optional<platform::trace::Call> trace_;
};

// Runs a method's body, `body()`, which returns the method's result: every return
// of the body is the result that the trace and the log record. `method` must be a
// string literal; `args` is the argument text, empty unless formatting().
template <class Body>
HRESULT traced(const char* method, std::string args, Body&& body) {
  static_assert(std::is_same_v<std::invoke_result_t<Body>, HRESULT>, "a method's body returns its HRESULT");
  if (!formatting()) [[likely]]
    return body();
  CallRecord call(method, std::move(args));
  return call.finish(call.injected() != DD_OK ? call.injected() : body());
}

// Something a test wants to see in the call log that is not a method (a wait for
// the vertical blank, with the method that waited). Not traced.
void note(const char* event, const char* detail);

// A method this layer does not implement: says so on standard error, once per run
// and method ("unsupported: IDirect3DDevice7::SetLight"), and returns
// DDERR_UNSUPPORTED (traced as any other call). `method` must be a string literal.
HRESULT unsupported(const char* method);

// The names a test may inject failures into.
bool isKnownMethod(const std::string& method);
std::vector<std::string> knownMethods();

struct LoggedCall {
  const char* method;
  std::string args;
  HRESULT result = DD_OK;  // the call's result once it has returned
};

// The test API's view (testing_directx.cpp). A machine reset (which only the test
// API makes) starts keeping the log.
bool inject(const std::string& method, HRESULT result, int count, int skip);
int pending(const std::string& method);
void clearInjections();
std::vector<LoggedCall> loggedCalls();
uint64_t callCount(const std::string& method);
void clearLog();
// Drops the log, the counts and the failures waiting, and watches no more calls
// until the next reset or injection.
void stopWatching();

}  // namespace dxcore
