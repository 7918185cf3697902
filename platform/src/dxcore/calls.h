// Every DirectX method of this layer enters through here: the call is counted and
// logged for tests, and a failure injected by a test is returned in place of the
// real work.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dx7.h"

namespace dxcore {

// Logs the call with its argument text and returns the injected failure, or DD_OK
// when the method should go on. `method` must be a string literal.
HRESULT enter(const char* method, std::string args = {});

// The names a test may inject failures into.
bool isKnownMethod(const std::string& method);
std::vector<std::string> knownMethods();

struct LoggedCall {
  const char* method;
  std::string args;
};

// The test API's view (testing_directx.cpp).
bool inject(const std::string& method, HRESULT result, int count, int skip);
int pending(const std::string& method);
void clearInjections();
std::vector<LoggedCall> loggedCalls();
uint64_t callCount(const std::string& method);
void clearLog();

}  // namespace dxcore
