// The copy to the screen: what one presentation costs the sdl backend (convert and
// upload the shown part of the screen memory, draw it and the menu bar, present),
// for a 640 x 480 window on a 32-bit and on a 16-bit desktop and for a 640 x 480
// full-screen mode scaled to the display. The baseline, measured in the same run,
// is a plain copy of the same 640 x 480 x 32-bit pixels from screen memory into a
// buffer: the least any presentation must do. Needs a display (DISPLAY set); run
// it under Xvfb on a machine without one. Presents do not wait for the vertical
// blank here: only the copy is timed. CPU time is the whole process's (the GL
// driver draws on threads of its own); a display server's own work shows only in
// the wall time, which a busy machine inflates.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "backend/sdl/sdl_backend.h"
#include "core/desktop.h"
#include "platform/machine.h"
#include "platform/win32.h"
#include "win32/wm.h"

namespace {

LRESULT CALLBACK plainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// A window manager with the real window on a desktop of `bits`, showing one
// 640 x 480 window with a menu bar, its client area filled with a gradient.
HWND openWindow(uint32_t bits, std::string& error) {
  auto backend = platform::createSdlBackend(error);
  if (!backend) return nullptr;
  platform::DesktopInfo native = backend->nativeDesktop();
  platform::win32::resetState(std::move(backend));
  platform::win32::changeDesktopMode(native.width, native.height, bits);
  WNDCLASSA wc{};
  wc.lpfnWndProc = plainProc;
  wc.lpszClassName = "PresentBench";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "PresentBench", "present", WS_OVERLAPPEDWINDOW, 100, 100, 640, 480, nullptr,
                                nullptr, nullptr, nullptr);
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 1, "&Exit");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  SetMenu(window, bar);
  RECT client{0, 0, 640, 480};
  AdjustWindowRect(&client, WS_OVERLAPPEDWINDOW, TRUE);
  SetWindowPos(window, nullptr, 100, 100, client.right - client.left, client.bottom - client.top,
               SWP_NOZORDER | SWP_SHOWWINDOW);
  platform::desktop::ScreenMemory& screen = platform::desktop::screen();
  for (size_t i = 0; i < screen.bytes.size(); ++i) screen.bytes[i] = static_cast<uint8_t>(i * 7 / 5);
  return window;
}

void pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

void BM_Baseline_Copy640x480(benchmark::State& state) {
  std::vector<uint8_t> screen(1280u * 1024u * 4u, 0x5A);
  std::vector<uint8_t> target(640u * 480u * 4u);
  for (auto _ : state) {
    for (size_t row = 0; row < 480; ++row)
      std::memcpy(target.data() + row * 640 * 4, screen.data() + (row + 100) * 1280 * 4 + 100 * 4, 640 * 4);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
}

void presentLoop(benchmark::State& state, uint32_t bits, bool fullScreen) {
  std::string error;
  HWND window = openWindow(bits, error);
  if (!window) {
    state.SkipWithError(("no display: " + error).c_str());
    return;
  }
  if (fullScreen) {
    platform::desktop::setExclusiveWindow(window);
    platform::desktop::setDisplayMode(640, 480, bits);
  }
  for (int i = 0; i < 30; ++i) pump();  // let the window appear
  for (auto _ : state) platform::desktop::framePresented();
  DestroyWindow(window);
  platform::win32::resetState(nullptr);
}

void BM_Present_Window640x480_32bit(benchmark::State& state) { presentLoop(state, 32, false); }
void BM_Present_Window640x480_16bit(benchmark::State& state) { presentLoop(state, 16, false); }
void BM_Present_FullScreen640x480_32bit(benchmark::State& state) { presentLoop(state, 32, true); }

BENCHMARK(BM_Baseline_Copy640x480)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Present_Window640x480_32bit)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->MeasureProcessCPUTime();
BENCHMARK(BM_Present_Window640x480_16bit)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->MeasureProcessCPUTime();
BENCHMARK(BM_Present_FullScreen640x480_32bit)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
