// Every DirectX method of this layer enters through here: the call is traced
// (VANTREL_TRACE=ddraw,d3d), counted and logged for tests, and a failure injected by
// a test is returned in place of the real work. A program run that traces nothing
// formats, counts and stores nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dx7.h"

namespace dxcore {

// Logs the call with its argument text and returns the injected failure, or DD_OK
// when the method should go on. `method` must be a string literal.
HRESULT enter(const char* method, std::string args = {});

// True when a call's arguments are read by anyone (a trace of DirectDraw or
// Direct3D, or a test that keeps the call log): argument text is built only then.
bool formatting();

// A method this layer does not implement: says so on standard error, once per run
// and method ("unsupported: IDirect3DDevice7::SetLight"), and returns
// DDERR_UNSUPPORTED. `method` must be a string literal.
HRESULT unsupported(const char* method);

// The names a test may inject failures into.
bool isKnownMethod(const std::string& method);
std::vector<std::string> knownMethods();

struct LoggedCall {
  const char* method;
  std::string args;
};

// The test API's view (testing_directx.cpp). A machine reset (which only the test
// API makes) starts keeping the log.
bool inject(const std::string& method, HRESULT result, int count, int skip);
int pending(const std::string& method);
void clearInjections();
std::vector<LoggedCall> loggedCalls();
uint64_t callCount(const std::string& method);
void clearLog();

}  // namespace dxcore
