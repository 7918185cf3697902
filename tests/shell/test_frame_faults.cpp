// Faults met on the frame path and during live reconfiguration, in whole runs: a
// present that answers DDERR_SURFACELOST, and each failure a set-up can meet while
// the user goes full screen, resizes the window or changes the display mode. Whatever
// fails, the run either goes on to its scripted end or stops through the shell's
// own failure path (an error line and a message box); it never crashes or hangs,
// and leaves no partial capture behind.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_window_script.h"

namespace {

namespace fs = std::filesystem;
namespace pt = platform::testing;

enum class Action { None, AltEnter, Resize, ModeChange };

struct FaultCase {
  const char* what;
  const char* commandLine;
  Action action;
  const char* method;
  HRESULT result;
  int count;
  int skip;
};

class FrameFaultTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    std::string pattern = (fs::temp_directory_path() / "shell_faults_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    fs::remove_all(dir);
    ShellTest::TearDown();
  }

  // A frame, then the fault armed and the action taken, then two more frames. The
  // capture is scheduled for the frame after the action.
  int run(const FaultCase& c) {
    static const FaultCase* current;
    current = &c;
    script::arm({[] {},
                 [] {
                   EXPECT_TRUE(pt::injectDxFailure(current->method, current->result, current->count, current->skip))
                       << current->method;
                   act(current->action);
                 },
                 [] {}, [] {}});
    std::string commandLine = std::string(c.commandLine) + " -CAPTURE=2 -CAPTURE_DIR=" + dir.string() + "/";
    return runShell(commandLine.c_str());
  }

  static void act(Action action) {
    switch (action) {
      case Action::None: break;
      case Action::AltEnter: pt::pressKeyWith(VK_MENU, VK_RETURN); break;
      case Action::Resize: EXPECT_TRUE(pt::resizeWindow(shell.window, 800, 600)); break;
      case Action::ModeChange:
        EXPECT_TRUE(pt::pickMenuItem(shell.window, D3DFECMD_MODE_FIRST + D3DFEFindMode(0, 1024, 768, 32)));
        break;
    }
  }

  // Gone on to the script's end, or stopped with the shell's own error line and box.
  void expectCleanOutcome(int exitCode) {
    EXPECT_EQ(exitCode, 0);
    if (script::stepsRun() < 4) {
      EXPECT_TRUE(logged("Tarvex *ERROR* : ")) << "stopped without the shell's error line";
      EXPECT_FALSE(pt::messageBoxes().empty()) << "stopped without the shell's message box";
    }
    for (const auto& entry : fs::directory_iterator(dir)) expectWholeBmp(entry.path());
  }

  // A capture file holds as many bytes as its header says.
  static void expectWholeBmp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[6] = {};
    in.read(reinterpret_cast<char*>(header), sizeof(header));
    uint32_t declared = header[2] | header[3] << 8 | header[4] << 16 | (uint32_t)header[5] << 24;
    EXPECT_EQ(header[0], 'B') << path;
    EXPECT_EQ(fs::file_size(path), declared) << path;
  }

  fs::path dir;
};

TEST_F(FrameFaultTest, LostSurfaceAtThePresent) {
  const FaultCase cases[] = {
      {"window copy", "", Action::None, "IDirectDrawSurface7::Blt", DDERR_SURFACELOST, 1, 0},
      {"double-buffered flip", "-FULLSCREEN -BUFFER=2", Action::None, "IDirectDrawSurface7::Flip",
       DDERR_SURFACELOST, 1, 0},
      {"triple-buffered flip, three times", "-FULLSCREEN -BUFFER=3", Action::None, "IDirectDrawSurface7::Flip",
       DDERR_SURFACELOST, 3, 0},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    startMachine(platform::defaultMachine(1024, 768, 32));
    expectCleanOutcome(run(c));
  }
}

// Every call a set-up makes, failing in turn while the program reconfigures.
TEST_F(FrameFaultTest, FailuresDuringLiveReconfiguration) {
  struct Call {
    const char* method;
    int skip;
  };
  const Call setUpCalls[] = {
      {"DirectDrawCreateEx", 0},
      {"IDirectDraw7::SetCooperativeLevel", 0},
      {"IDirectDraw7::SetDisplayMode", 0},
      {"IDirectDraw7::CreateSurface", 0},
      {"IDirectDraw7::CreateSurface", 1},
      {"IDirectDraw7::CreateSurface", 2},
      {"IDirectDraw7::CreateClipper", 0},
      {"IDirectDrawSurface7::GetAttachedSurface", 0},
      {"IDirectDrawSurface7::AddAttachedSurface", 0},
      {"IDirect3D7::CreateDevice", 0},
      {"IDirect3DDevice7::SetViewport", 0},
  };
  const struct {
    const char* what;
    const char* commandLine;
    Action action;
  } reconfigurations[] = {
      {"Alt+Enter to full screen", "", Action::AltEnter},
      {"Alt+Enter back to the window", "-FULLSCREEN", Action::AltEnter},
      {"resize", "", Action::Resize},
      {"mode change", "-FULLSCREEN", Action::ModeChange},
  };
  for (const auto& r : reconfigurations)
    for (const Call& call : setUpCalls) {
      SCOPED_TRACE(std::string(r.what) + ": " + call.method + " skip " + std::to_string(call.skip));
      startMachine(platform::defaultMachine(1024, 768, 32));
      testApp.flags = D3DFE_PF_ZBUFFER;
      expectCleanOutcome(run({r.what, r.commandLine, r.action, call.method, E_FAIL, 1, call.skip}));
    }
}

TEST_F(FrameFaultTest, ModeChangeOutOfVideoMemory) {
  const FaultCase cases[] = {
      {"front buffer", "-FULLSCREEN", Action::ModeChange, "IDirectDraw7::CreateSurface", DDERR_OUTOFVIDEOMEMORY, 1,
       0},
      {"Z-buffer", "-FULLSCREEN", Action::ModeChange, "IDirectDraw7::CreateSurface", DDERR_OUTOFVIDEOMEMORY, 1, 1},
      {"every surface", "-FULLSCREEN", Action::ModeChange, "IDirectDraw7::CreateSurface", DDERR_OUTOFVIDEOMEMORY,
       50, 0},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    startMachine(platform::defaultMachine(1024, 768, 32));
    testApp.flags = D3DFE_PF_ZBUFFER;
    expectCleanOutcome(run(c));
    EXPECT_TRUE(pt::messageBoxes().empty() || pt::messageBoxes().back().text.find("memory") != std::string::npos)
        << pt::messageBoxes().back().text;
  }
}

// With 2 MB of video memory beside the desktop, the memory check counts the
// desktop's memory as the program's in full screen: so must the allocation, or a
// mode that passed the check fails to get its flipping chain.
TEST_F(FrameFaultTest, FullScreenOnASmallVideoMemoryMachine) {
  platform::MachineSpec machine;
  std::string error;
  ASSERT_TRUE(platform::machinePreset("small-vidmem", machine, error)) << error;
  startMachine(machine);
  testApp.flags = D3DFE_PF_ZBUFFER;
  static int fullScreen;
  fullScreen = 0;
  script::arm({[] { pt::pressKeyWith(VK_MENU, VK_RETURN); }, [] { fullScreen = shell.fullScreen; }, [] {}});
  EXPECT_EQ(runShell(""), 0);
  EXPECT_EQ(script::stepsRun(), 3u);
  EXPECT_EQ(fullScreen, 1);
  EXPECT_FALSE(logged("CreateSurface() failed"));
  for (const auto& box : pt::messageBoxes()) ADD_FAILURE() << "message box: " << box.text;
}

}  // namespace
