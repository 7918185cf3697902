// Scripted runs of the whole shell for the window, menu and texture tests: a list of
// steps runs inside the real main loop, one step after each rendered frame, always
// from the window's message dispatch (never inside a frame, so a step may
// reconfigure as a user's command would). A step that leaves nothing to render
// (minimised, suspended) calls continueNow() so that the next one runs without a
// frame. After the last step the program is ended with the Exit command.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "menus.h"
#include "test_app.h"
#include "texture_load.h"
#include "window_proc.h"

namespace script {

constexpr UINT kStepMessage = WM_APP + 0x5A;

inline std::vector<std::function<void()>> steps;
inline size_t nextStep = 0;
inline bool stepPosted = false;
inline bool exitPosted = false;

inline void postStep() {
  if (stepPosted || !shell.window) return;
  if (nextStep < steps.size()) {
    stepPosted = true;
    PostMessageA(shell.window, kStepMessage, 0, 0);
  } else if (!exitPosted) {
    exitPosted = true;
    PostMessageA(shell.window, WM_COMMAND, D3DFECMD_EXIT, 0);
  }
}

// The next step runs without waiting for a frame.
inline void continueNow() { postStep(); }

inline void onRender(LPDIRECT3DDEVICE7) { postStep(); }

inline void onMessage(HWND, UINT message, WPARAM, LPARAM) {
  if (message != kStepMessage) return;
  stepPosted = false;
  if (nextStep >= steps.size()) return;
  std::function<void()> step = steps[nextStep++];
  step();
}

// Sends a WM_COMMAND as a menu or key would deliver it, and waits for nothing.
inline LRESULT command(UINT number) { return SendMessageA(shell.window, WM_COMMAND, number, 0); }

// Arms the test application; call after the machine is set up and before runShell.
inline void arm(std::vector<std::function<void()>> list) {
  steps = std::move(list);
  nextStep = 0;
  stepPosted = false;
  exitPosted = false;
  testApp.onRender = onRender;
  testApp.onWindowMessage = onMessage;
}

inline size_t stepsRun() { return nextStep; }

}  // namespace script

// The debug lines written since the last mark, for checks on what one step wrote.
struct DebugMark {
  size_t start = platform::testing::debugOutput().size();
  std::vector<std::string> since() const {
    const auto& all = platform::testing::debugOutput();
    return std::vector<std::string>(all.begin() + (std::ptrdiff_t)std::min(start, all.size()), all.end());
  }
  bool contains(const std::string& fragment) const {
    for (const std::string& line : since())
      if (line.find(fragment) != std::string::npos) return true;
    return false;
  }
  int count(const std::string& fragment) const {
    int n = 0;
    for (const std::string& line : since()) n += line.find(fragment) != std::string::npos;
    return n;
  }
};
