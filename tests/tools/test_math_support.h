// A fixture for the tools tests that read the debug output: a fresh platform for
// every test, with the output kept in memory and not echoed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"

class DebugOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::reset();
    platform::testing::setDebugEcho(false);
    platform::testing::clearDebugOutput();
  }
  void TearDown() override { platform::testing::setDebugEcho(true); }

  // One entry per OutputDebugStringA call; the tools write one line per call.
  static const std::vector<std::string>& DebugLines() { return platform::testing::debugOutput(); }
  static void ClearDebugLines() { platform::testing::clearDebugOutput(); }
};
