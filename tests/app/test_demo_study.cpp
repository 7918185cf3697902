// The tools for studying the effect: pause and single step, the fade keys, blur
// off and the trail view, the frame rate in the title bar and on the frame, the
// clip recorder (files, numbering, the -RECORD option) and the key list.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "print3d.h"
#include "print3d_state.h"
#include "test_demo.h"

namespace {

namespace pt = platform::testing;
namespace fs = std::filesystem;

class DemoStudyTest : public DemoTest {
 protected:
  static void key(WPARAM vk) { AppWindowMessage(nullptr, WM_KEYDOWN, vk, 0); }

  // How often the frame's screen pass bound `texture`.
  static int screenPassBinds(LPDIRECTDRAWSURFACE7 texture) {
    int binds = 0;
    for (size_t i = screenPassStart(); i < run.device.calls.size(); ++i)
      if (run.device.calls[i].kind == DemoCall::SetTexture && run.device.calls[i].object == texture) binds += 1;
    return binds;
  }

  // The model's parts drawn by the screen pass (the flashes left out).
  static size_t modelPartsOnScreen() {
    std::vector<int> parts = partsDrawn(screenPassStart());
    return std::count_if(parts.begin(), parts.end(), [](int part) { return part >= 0 && part < MODEL_PART_FLASH; });
  }

  static bool textureWasTarget() {
    for (const DemoCall& call : run.device.calls)
      if (call.kind == DemoCall::SetRenderTarget && call.object == demoView.renderTexture) return true;
    return false;
  }

  // The fade copy's grey: the first quad drawn with the render texture bound.
  static int fadeGrey() {
    bool bound = false;
    for (const DemoCall& call : run.device.calls) {
      if (call.kind == DemoCall::SetTexture) bound = call.object == demoView.renderTexture;
      if (call.kind == DemoCall::DrawQuad && bound) return (int)(call.value & 0xFF);
    }
    return -1;
  }

  // Pixels of the back buffer in a rectangle that pass `test` (r, g, b).
  template <typename Test>
  static int countPixels(int x0, int y0, int x1, int y1, Test test) {
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    if (FAILED(shell.backBuffer->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return -1;
    int found = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        uint32_t p = reinterpret_cast<const uint32_t*>(static_cast<const char*>(desc.lpSurface) + y * desc.lPitch)[x];
        if (test((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)) found += 1;
      }
    shell.backBuffer->Unlock(nullptr);
    return found;
  }

  static std::string tempDirectory() {
    fs::path dir = fs::temp_directory_path() / ("vantrel_study_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string() + "/";
  }

  static std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

// Paused, the frame is still drawn but nothing moves: no texture pass (the trail
// keeps its pixels), no steering, no timers, no flashes flying. N runs exactly
// one frame and pauses again; P goes on.
TEST_F(DemoStudyTest, PauseHoldsTheFrameAndStepRunsOne) {
  static DemoState held;
  static std::vector<uint32_t> trail;
  static size_t partsRunning;
  run.afterFrame = [](int frame) {
    switch (frame) {
      case 74: partsRunning = modelPartsOnScreen(); break;
      case 60:
        key(VK_SPACE);  // a strike, so flashes are in flight
        break;
      case 75:
        key('P');
        pt::keyDown(VK_LEFT);  // held through the pause: must not turn the model
        break;
      case 76:
        held = demo;
        trail = texels();
        break;
      case 80:
        EXPECT_EQ(std::memcmp(&held, &demo, sizeof(demo)), 0) << "the pause let the state move";
        EXPECT_EQ(texels(), trail) << "the trail faded while paused";
        EXPECT_FALSE(textureWasTarget());
        EXPECT_EQ(modelPartsOnScreen(), partsRunning) << "the paused frame still draws the model";
        EXPECT_GE(screenPassBinds(demoView.flashTexture), 1) << "the live flashes are still drawn";
        pt::keyUp(VK_LEFT);
        key('N');
        break;
      case 81:
        EXPECT_TRUE(textureWasTarget());
        EXPECT_EQ(demo.viewFrame, held.viewFrame + 1);
        EXPECT_NE(texels(), trail);
        held = demo;
        break;
      case 83:
        EXPECT_EQ(demo.viewFrame, held.viewFrame) << "one step, then paused again";
        key('P');
        break;
      case 86: EXPECT_EQ(demo.viewFrame, held.viewFrame + 3); break;
    }
  };
  EXPECT_EQ(runDemo("-WIDTH=320 -HEIGHT=240 -AUTOKILL_TIME=86"), 555);
}

// The fade copy takes its grey from the keys, held between 120 and 250 whatever
// the presses, and the trail pixels follow it: 200 becomes 200 x 120 / 255.
TEST_F(DemoStudyTest, FadeKeysSetTheFadeWithinItsRange) {
  static int greys[6];
  run.afterFrame = [](int frame) {
    switch (frame) {
      case 1:
        greys[0] = fadeGrey();
        key(VK_OEM_PLUS);
        key(VK_ADD);
        break;
      case 2:
        greys[1] = fadeGrey();
        for (int i = 0; i < 40; ++i) key(VK_ADD);
        break;
      case 3:
        greys[2] = fadeGrey();
        for (int i = 0; i < 40; ++i) key(VK_SUBTRACT);
        break;
      case 4:
        greys[3] = fadeGrey();
        key(VK_OEM_MINUS);  // at the floor already
        fillRenderTexture(0xFFC8C8C8);
        break;
      case 5:
        greys[4] = fadeGrey();
        greys[5] = (int)(texel(0, 0) & 0xFF);
        break;
    }
  };
  EXPECT_EQ(runDemo("-WIDTH=320 -HEIGHT=240 -AUTOKILL_TIME=5"), 555);
  EXPECT_EQ(greys[0], 220);
  EXPECT_EQ(greys[1], 230);
  EXPECT_EQ(greys[2], 250);
  EXPECT_EQ(greys[3], 120);
  EXPECT_EQ(greys[4], 120);
  EXPECT_NEAR(greys[5], 200 * 120 / 255.0, 1.0);
}

// B takes the trail off the frame (the texture pass goes on, so B again brings the
// trail back as it is); T shows the texture in the bottom right corner, on top.
TEST_F(DemoStudyTest, BlurOffAndTrailView) {
  static int binds[4];
  static int cornerBefore, cornerAfter;
  run.afterFrame = [](int frame) {
    switch (frame) {
      case 30:
        binds[0] = screenPassBinds(demoView.renderTexture);
        key('B');
        break;
      case 31:
        binds[1] = screenPassBinds(demoView.renderTexture);
        EXPECT_TRUE(textureWasTarget()) << "blur off still keeps the trail up to date";
        fillRenderTexture(0xFF00FF00);
        cornerBefore = countPixels(500, 340, 620, 460, [](int r, int g, int b) { return g > 240 && r < 10 && b < 10; });
        key('T');
        break;
      case 32:
        binds[2] = screenPassBinds(demoView.renderTexture);
        // The trail view shows the filled texture faded once.
        cornerAfter = countPixels(500, 340, 620, 460, [](int r, int g, int b) { return g > 180 && r < 20 && b < 20; });
        key('B');
        key('T');
        break;
      case 33: binds[3] = screenPassBinds(demoView.renderTexture); break;
    }
  };
  EXPECT_EQ(runDemo("-AUTOKILL_TIME=33"), 555);
  EXPECT_EQ(binds[0], 1) << "the trail";
  EXPECT_EQ(binds[1], 0) << "blur off";
  EXPECT_EQ(binds[2], 1) << "blur off, trail view on";
  EXPECT_EQ(binds[3], 1) << "blur on, trail view off";
  EXPECT_EQ(cornerBefore, 0);
  EXPECT_GT(cornerAfter, 100 * 100) << "the green texture in the corner";
}

// With the clock at 20 ms a frame the title bar reads 50 fps within about a
// second, with the mode and device; I draws the same figures on the frame.
TEST_F(DemoStudyTest, FrameRateInTitleBarAndOnTheFrame) {
  static int textBefore, textAfter;
  static char title[256];
  static char described[160];
  run.afterFrame = [](int frame) {
    pt::advanceTime(20);
    auto yellow = [](int r, int g, int b) { return r > 200 && g > 200 && b < 150; };
    if (frame == 70) {
      textBefore = countPixels(320, 0, 640, 40, yellow);
      key('I');
    }
    if (frame == 71) {
      textAfter = countPixels(320, 0, 640, 40, yellow);
      GetWindowTextA(shell.window, title, sizeof(title));
      DescribeDisplay(described, sizeof(described));
    }
  };
  EXPECT_EQ(runDemo("-AUTOKILL_TIME=71"), 555);
  EXPECT_EQ(std::string(title), std::string("D3DVantrel - 50 fps - ") + described + " - H lists the keys");
  EXPECT_EQ(std::string(described).rfind("640x480x32 window, ", 0), 0u) << described;
  const char* devices[] = {"RGB Emulation", "Reference Rasterizer", "Direct3D HAL", "Direct3D T&L HAL"};
  bool named = false;
  for (const char* device : devices) named = named || std::string(described).find(device) != std::string::npos;
  EXPECT_TRUE(named) << described;
  EXPECT_EQ(textBefore, 0);
  EXPECT_GT(textAfter, 50) << "the information line";
}

// -RECORD=3,4 writes frames 3 to 6 as Clip00_0000 to 0003; the last one is the
// very frame -CAPTURE=6 writes. A second run in the same directory takes Clip01,
// and a name already there ends a clip without being touched.
TEST_F(DemoStudyTest, RecordOptionWritesANumberedClip) {
  std::string dir = tempDirectory();
  std::string line = "-AUTOKILL_TIME=9 -RECORD=3,4 -CAPTURE=6 -CAPTURE_DIR=" + dir;
  EXPECT_EQ(runDemo(line.c_str()), 555);
  EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"Clip00_0000.bmp", "Clip00_0001.bmp", "Clip00_0002.bmp",
                                                    "Clip00_0003.bmp", "Screen00.bmp"}));
  EXPECT_EQ(readFile(dir + "Clip00_0003.bmp"), readFile(dir + "Screen00.bmp"));
  EXPECT_NE(readFile(dir + "Clip00_0000.bmp"), readFile(dir + "Clip00_0001.bmp"));
  EXPECT_TRUE(logged("Clip recorder: Clip00 recorded, 4 frames"));

  startMachine(platform::defaultMachine(1024, 768, 32));
  { std::ofstream(dir + "Clip01_0002.bmp") << "keep"; }
  line = "-AUTOKILL_TIME=9 -RECORD=3,4 -CAPTURE_DIR=" + dir;
  EXPECT_EQ(runDemo(line.c_str()), 555);
  EXPECT_TRUE(fs::exists(dir + "Clip01_0001.bmp"));
  EXPECT_EQ(readFile(dir + "Clip01_0002.bmp"), "keep");
  EXPECT_FALSE(fs::exists(dir + "Clip01_0003.bmp"));
  EXPECT_TRUE(logged("Clip01_0002.bmp exists already; the clip ends here"));
  fs::remove_all(dir);
}

// R starts and stops a clip; the recording mark is on the screen, not in the clip.
TEST_F(DemoStudyTest, RKeyRecordsAClipWithoutItsMark) {
  static int markOnScreen;
  std::string dir = tempDirectory();
  run.afterFrame = [](int frame) {
    if (frame == 2 || frame == 5) key('R');
    if (frame == 4)
      markOnScreen = countPixels(0, 380, 120, 420, [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; });
  };
  std::string line = "-AUTOKILL_TIME=8 -CAPTURE=4 -CAPTURE_DIR=" + dir;
  EXPECT_EQ(runDemo(line.c_str()), 555);
  EXPECT_EQ(filesIn(dir),
            (std::vector<std::string>{"Clip00_0000.bmp", "Clip00_0001.bmp", "Clip00_0002.bmp", "Screen00.bmp"}));
  EXPECT_GT(markOnScreen, 10);
  EXPECT_NE(readFile(dir + "Clip00_0001.bmp"), readFile(dir + "Screen00.bmp")) << "the mark is in the clip";
  fs::remove_all(dir);
}

TEST_F(DemoStudyTest, RecordOptionValues) {
  struct Case {
    const char* arguments;
    int first, count;  // count 0: nothing scheduled
    bool warned;
  } cases[] = {
      {"-RECORD=0,1", 0, 1, false},
      {"RECORD=7,3", 7, 3, false},
      {"-FOO -RECORD=12,10000 -BAR", 12, 10000, false},
      {"-RECORD=1,2 -RECORD=5,6", 5, 6, false},
      {"-NORECORD=1,2", 0, 0, false},
      {"-RECORD=", 0, 0, true},
      {"-RECORD=ABC", 0, 0, true},
      {"-RECORD=5", 0, 0, true},
      {"-RECORD=5,", 0, 0, true},
      {"-RECORD=,5", 0, 0, true},
      {"-RECORD=5,0", 0, 0, true},
      {"-RECORD=5,10001", 0, 0, true},
      {"-RECORD=9999999999,2", 0, 0, true},
      {"-RECORD=1,2X", 0, 0, true},
      {"-RECORD=-1,2", 0, 0, true},
      {"-RECORD=1,2 -RECORD=X", 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    pt::clearDebugOutput();
    ParseRecordOption(c.arguments);
    EXPECT_EQ(study.recordCount, c.count);
    if (c.count) {
      EXPECT_EQ(study.recordFirst, c.first);
    }
    EXPECT_EQ(logged("ignored; write -RECORD=first,count"), c.warned);
  }
}

// The key list names every key a user can press: the shell's accelerators, and
// every key the demonstration acts on, found by pressing each one.
TEST_F(DemoStudyTest, KeyListNamesEveryKey) {
  EXPECT_EQ(runDemo("-AUTOKILL_TIME=0"), 555);
  std::vector<ACCEL> accelerators(shell.acceleratorEntries, shell.acceleratorEntries + 7);
  AppStart(GetModuleHandleA(nullptr), nullptr, nullptr);
  const Print3DWindow* keys = Print3DWindowInUse(demoText.keysWindow);
  ASSERT_NE(keys, nullptr);
  std::string list = "\n";
  for (DWORD row = 0; row < keys->rows; ++row) list += std::string(keys->text + row * keys->rowStride) + "\n";

  auto name = [](WORD vk, BYTE modifiers) -> std::string {
    std::string base;
    if (vk >= 'A' && vk <= 'Z') base = std::string(1, (char)vk);
    if (vk >= VK_F1 && vk <= VK_F12) base = "F" + std::to_string(vk - VK_F1 + 1);
    if (vk == VK_RETURN) base = "Return";
    if (vk == VK_ESCAPE) base = "Escape";
    if (vk == VK_TAB) base = "Tab";
    if (vk == VK_SPACE) base = "Space";
    if (vk == VK_ADD || vk == VK_OEM_PLUS) base = "+";
    if (vk == VK_SUBTRACT || vk == VK_OEM_MINUS) base = "-";
    if (vk >= VK_LEFT && vk <= VK_DOWN) base = "Arrows";
    if (modifiers & FALT) return "Alt+" + (vk == VK_RETURN ? std::string("Enter") : base);
    return base;
  };
  auto listed = [&](const std::string& label) {
    return list.find("\n" + label + ":") != std::string::npos || list.find("\n" + label + ",") != std::string::npos ||
           list.find(", " + label + ":") != std::string::npos;
  };
  for (const ACCEL& entry : accelerators) {
    SCOPED_TRACE(entry.key);
    EXPECT_TRUE(listed(name(entry.key, entry.fVirt))) << name(entry.key, entry.fVirt);
    if (!(entry.fVirt & FALT)) {
      EXPECT_EQ(StudyKey(entry.key), 0) << "a study key on a shell key";
    }
  }
  // Every key the demonstration acts on by message or as a held key.
  for (WORD vk = 0x08; vk < 0xFF; ++vk) {
    ResetDemoState();
    ResetStudyState();
    DemoState demoBefore = demo;
    StudyState studyBefore = study;
    key(vk);
    pt::keyDown(vk);
    ProcessKeyboard();
    pt::keyUp(vk);
    bool acted =
        std::memcmp(&demoBefore, &demo, sizeof(demo)) != 0 || std::memcmp(&studyBefore, &study, sizeof(study)) != 0;
    if (!acted) continue;
    SCOPED_TRACE(vk);
    EXPECT_FALSE(name(vk, 0).empty()) << "a key without a name here";
    EXPECT_TRUE(listed(name(vk, 0))) << name(vk, 0);
  }
  EXPECT_NE(list.find("\nAlt, F10:"), std::string::npos) << "the menus";
  AppEnd();
}

}  // namespace
