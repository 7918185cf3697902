// A test window whose procedure records every message it gets (and can be told to
// run a hook on one of them), on a freshly reset machine.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/testing.h"
#include "platform/win32.h"

namespace win32test {

struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::vector<Received>& received() {
  static std::vector<Received> log;
  return log;
}

// Called for every message before the default processing; return true to swallow it.
inline std::function<bool(HWND, UINT, WPARAM, LPARAM)>& hook() {
  static std::function<bool(HWND, UINT, WPARAM, LPARAM)> h;
  return h;
}

inline LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  received().push_back({window, message, wParam, lParam});
  if (hook() && hook()(window, message, wParam, lParam)) return 0;
  return DefWindowProcA(window, message, wParam, lParam);
}

class Win32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::setDebugEcho(false);
    platform::testing::reset();
    received().clear();
    hook() = nullptr;
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = recordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "TestClass";
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
  void TearDown() override { hook() = nullptr; }

  // The shell's window style: popup, caption, system menu, sizing frame, minimise box.
  static constexpr DWORD kShellStyle = 0x80CE0000;

  HWND makeWindow(DWORD style = kShellStyle, int x = 100, int y = 100, int w = 648, int h = 526) {
    HWND window = CreateWindowExA(0, "TestClass", "Test", style, x, y, w, h, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(window, nullptr);
    return window;
  }

  static std::vector<UINT> messagesSince(size_t start) {
    std::vector<UINT> out;
    for (size_t i = start; i < received().size(); ++i) out.push_back(received()[i].message);
    return out;
  }
  static const Received* lastOf(UINT message) {
    for (auto it = received().rbegin(); it != received().rend(); ++it)
      if (it->message == message) return &*it;
    return nullptr;
  }
  static int countOf(UINT message, size_t start = 0) {
    int n = 0;
    for (size_t i = start; i < received().size(); ++i) n += received()[i].message == message;
    return n;
  }
};

}  // namespace win32test
