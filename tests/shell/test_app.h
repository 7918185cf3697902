// A small application for running the real shell in-process on the headless
// machine: it declares itself from AppStart as the test configures, records every
// callback, and lets a test act inside AppStart, InitView and RenderScene.
//
//   class MyTest : public ShellTest {};
//   TEST_F(MyTest, Something) {
//     testApp.flags = D3DFE_PF_ZBUFFER;
//     EXPECT_EQ(runShell("-AUTOKILL"), 555);
//   }
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "shell_state.h"
#include "tarvex.h"

struct TestApp {
  // What AppStart declares through D3DFESetProgram (a null name keeps "Tarvex").
  const char* name = "TestApp";
  DWORD_PTR flags = 0;
  HMENU menu = nullptr;
  HACCEL accelerators = nullptr;
  HICON icon = nullptr;
  // Runs at the end of AppStart, after the declaration.
  void (*onStart)() = nullptr;
  // Results of InitView and RenderScene; hooks run before they return.
  int initViewResult = 1;
  int renderSceneResult = 1;
  void (*onInitView)() = nullptr;
  void (*onRender)(LPDIRECT3DDEVICE7 device) = nullptr;
  void (*onWindowMessage)(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;

  // What happened.
  std::vector<std::string> calls;  // "AppStart", "InitView", "RenderScene", "FreeView", "AppEnd"
  std::string arguments;           // the application's copy of the command line
  HINSTANCE startInstance = nullptr;
  HWND startWindow = nullptr;
  DWORD initViewWidth = 0;
  DWORD initViewHeight = 0;
  int renderSceneCalls = 0;
  int windowMessages = 0;

  int count(const char* call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }
};

inline TestApp testApp;

inline void TestAppStart(HINSTANCE instance, HWND window, char* arguments) {
  testApp.calls.push_back("AppStart");
  testApp.startInstance = instance;
  testApp.startWindow = window;
  testApp.arguments = arguments ? arguments : "";
  D3DFESetProgram(testApp.name, testApp.menu, testApp.accelerators, testApp.icon, testApp.flags);
  if (testApp.onStart) testApp.onStart();
}

inline void TestAppEnd() { testApp.calls.push_back("AppEnd"); }

inline void TestAppWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  testApp.windowMessages++;
  if (testApp.onWindowMessage) testApp.onWindowMessage(window, message, wParam, lParam);
}

inline int TestInitView(LPDIRECTDRAW7, LPDIRECT3D7, LPDIRECT3DDEVICE7, DWORD width, DWORD height) {
  testApp.calls.push_back("InitView");
  testApp.initViewWidth = width;
  testApp.initViewHeight = height;
  if (testApp.onInitView) testApp.onInitView();
  return testApp.initViewResult;
}

inline void TestFreeView() { testApp.calls.push_back("FreeView"); }

inline int TestRenderScene(LPDIRECT3DDEVICE7 device) {
  // Counted apart from `calls`, which would grow by one per frame.
  testApp.renderSceneCalls++;
  if (testApp.onRender) testApp.onRender(device);
  return testApp.renderSceneResult;
}

inline const D3DFEApplication testApplication = {TestAppStart, TestAppEnd, TestAppWindowMessage,
                                                 TestInitView, TestFreeView, TestRenderScene};

// Runs the shell from entry to exit with this command line; the exit code.
inline int runShell(const char* commandLine = "", HINSTANCE previousInstance = nullptr) {
  char line[1024];
  std::strncpy(line, commandLine, sizeof(line) - 1);
  line[sizeof(line) - 1] = '\0';
  return D3DFEWinMain(GetModuleHandleA(nullptr), previousInstance, line, SW_SHOWDEFAULT);
}

// Every shell test starts from a fresh headless machine and a fresh test
// application; the debug output is kept off standard error.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override { startMachine(platform::defaultMachine(1024, 768, 32)); }
  void TearDown() override { D3DFERegisterApplication(nullptr); }

  // Restarts on another machine (call first thing in a test).
  void startMachine(const platform::MachineSpec& machine) {
    platform::testing::reset(machine);
    platform::testing::setDebugEcho(false);
    testApp = TestApp();
    D3DFERegisterApplication(&testApplication);
  }

  static bool logged(const std::string& fragment) { return platform::testing::debugOutputContains(fragment); }

  static const platform::testing::MessageBoxRecord* lastBox() {
    const auto& boxes = platform::testing::messageBoxes();
    return boxes.empty() ? nullptr : &boxes.back();
  }
};
