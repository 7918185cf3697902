// Fixtures for the Print3D tests: a fresh platform and an empty window table for
// every test, the debug output kept in memory, and helpers to read a window.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "print3d.h"
#include "print3d_state.h"

class Print3DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::reset();
    platform::testing::setDebugEcho(false);
    platform::testing::clearDebugOutput();
    ResetOverlay();
  }
  void TearDown() override {
    ResetOverlay();
    platform::testing::setDebugEcho(true);
  }

  // The overlay's state lives for the whole program: put it back as at start.
  static void ResetOverlay() {
    D3DTPrint3DReleaseTextures();
    D3DTPrint3DDeleteAllWindows();
    print3dWindowCounter = 1;
  }

  static const Print3DWindow& Window(DWORD window) { return print3dWindows[window]; }

  static std::string Row(DWORD window, DWORD row) {
    const Print3DWindow& w = print3dWindows[window];
    return std::string(&w.text[row * w.rowStride]);
  }

  static std::vector<std::string> Rows(DWORD window) {
    std::vector<std::string> rows;
    for (DWORD row = 0; row < print3dWindows[window].rows; row++) rows.push_back(Row(window, row));
    return rows;
  }

  static bool DebugSaid(const std::string& text) { return platform::testing::debugOutputContains(text); }
};
