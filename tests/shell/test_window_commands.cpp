// The shell's commands, delivered as a user would deliver them (keys through the
// main loop's accelerator table, menu picks, or WM_COMMAND), each with its live
// reconfiguration, its no-ops and its refusals. A refusal must leave the running
// configuration rendering, untouched.
#include <filesystem>
#include <string>
#include <vector>

#include "test_window_script.h"

namespace {

using platform::testing::pickMenuItem;
using platform::testing::pressKey;
using platform::testing::pressKeyWith;
using platform::testing::queueMessageBoxAnswer;

// The rendering selection, for before/after comparisons.
struct Selection {
  // current() fills these by position and they are all ints, so a changed order here must be
  // matched there: a mix-up would still compile and only show as a confusing failure.
  int driver, fullScreen, mode, zBufferOn, zFormat, buffering, device;
  bool operator==(const Selection&) const = default;
};
// Copies the values out of the shell, so a snapshot taken in one step stays as it was while later
// steps change the live state. Vertical sync and frame clearing are not part of it; tests that
// care compare them separately.
Selection current() {
  return {shell.driverIndex, shell.fullScreen,         shell.modeIndex,        shell.zBufferOn,
          shell.zBufferFormatIndex, (int)shell.buffering, shell.deviceIndex};
}
// GoogleTest finds this through the argument's namespace and uses it to print both sides of a
// failed comparison, so it has to stay in the same namespace as Selection.
void PrintTo(const Selection& s, std::ostream* os) {
  *os << "{driver " << s.driver << ", fullScreen " << s.fullScreen << ", mode " << s.mode << ", z " << s.zBufferOn
      << ", format " << s.zFormat << ", buffering " << s.buffering << ", device " << s.device << "}";
}

// The table is indexed by mode first and driver second. The result refers to the live table entry
// for the selection at the time of the call, so tests read it inside the step that reached the
// mode.
const DisplayModeRecord& currentMode() { return modes[shell.modeIndex][shell.driverIndex]; }

class CommandTest : public ShellTest {
 protected:
  // The steps must be armed before the shell starts, because runShell returns only when the run is
  // over. That also lets steps capture a test's locals by reference: the locals outlive every
  // step, and the checks after run() see their final values.
  int run(std::vector<std::function<void()>> steps, const char* commandLine = "") {
    script::arm(std::move(steps));
    return runShell(commandLine);
  }
  // Counts set-ups through the application's InitView calls. The start counts as one, so a total
  // of 1 means that nothing was rebuilt, and each successful reconfiguration adds one.
  static int setUps() { return testApp.count("InitView"); }
  // A failed preset is reported with EXPECT rather than ASSERT, since GoogleTest's fatal
  // assertions can only be used in functions returning void.
  static platform::MachineSpec twoDrivers() {
    platform::MachineSpec m;
    std::string error;
    EXPECT_TRUE(platform::machinePreset("two-drivers", m, error)) << error;
    return m;
  }
};

// Rendering goes on after a step: the next step only runs after a frame.
#define EXPECT_RUNNING()           \
  do {                             \
    EXPECT_EQ(shell.ready, 1);     \
    EXPECT_EQ(shell.suspended, 0); \
  } while (0)

// ---------------------------------------------------------------------------
// Drivers and devices
// ---------------------------------------------------------------------------

TEST_F(CommandTest, ChoosingTheCurrentDriverOrDeviceDoesNothing) {
  Selection before{};
  int setUpsBefore = 0;
  run({[&]() {
         before = current();
         setUpsBefore = setUps();
         // The item number is built from the live index, so it is the current choice whatever the
         // start-up selected. The effects are checked one step later, to catch a rebuild that
         // happens after the pick.
         EXPECT_TRUE(pickMenuItem(shell.window, D3DFECMD_DRIVER_FIRST + shell.driverIndex));
         EXPECT_TRUE(pickMenuItem(shell.window, D3DFECMD_DEVICE_FIRST + shell.deviceIndex));
       },
       [&]() {
         EXPECT_EQ(setUps(), setUpsBefore);
         EXPECT_EQ(current(), before);
         EXPECT_RUNNING();
       }});
  // The checks above sit inside a step; if the shell had stopped early they would not have run and
  // the test would pass without them.
  EXPECT_EQ(script::stepsRun(), 2u);
}

TEST_F(CommandTest, ChoosingADeviceRebuildsWithItsDefaultZFormat) {
  testApp.flags = D3DFE_PF_ZBUFFER | D3DFE_PF_STENCIL;
  Selection after{};
  run({[&]() {
         EXPECT_EQ(shell.zBufferFormatIndex, 3);  // the first format with stencil
         // Moves away from format 3 first, so that finding 3 again after the device change proves
         // the default was chosen anew and not merely kept.
         script::command(D3DFECMD_ZFORMAT_FIRST + 1);
       },
       [&]() {
         EXPECT_EQ(shell.zBufferFormatIndex, 1);
         EXPECT_TRUE(pickMenuItem(shell.window, D3DFECMD_DEVICE_FIRST + 0));
       },
       [&]() {
         after = current();
         EXPECT_RUNNING();
       }});
  EXPECT_EQ(after.device, 0);
  EXPECT_EQ(after.zFormat, 3);
  // The start, the format change and the device change.
  EXPECT_EQ(setUps(), 3);
}

// The window depth check refuses a device that cannot render at the desktop depth:
// the running device, its Z-buffer format included, goes on.
TEST_F(CommandTest, RefusedDeviceKeepsTheRunningConfiguration) {
  platform::MachineSpec m = platform::defaultMachine(1024, 768, 32);
  m.drivers[0].devices[0].renderBitDepths = 0x400;  // RGB Emulation: 16 bits only
  startMachine(m);
  testApp.flags = D3DFE_PF_ZBUFFER;
  Selection before{}, after{};
  int framesBefore = 0;
  // Format 1 is set by a command first, which gives the running configuration something that a
  // half-finished device change could lose.
  run({[&]() { script::command(D3DFECMD_ZFORMAT_FIRST + 1); },
       [&]() {
         before = current();
         framesBefore = testApp.renderSceneCalls;
         script::command(D3DFECMD_DEVICE_FIRST + 0);
       },
       [&]() {
         after = current();
         EXPECT_RUNNING();
         EXPECT_GT(testApp.renderSceneCalls, framesBefore);
       }});
  // Fatal on purpose: the next line reads through this pointer.
  ASSERT_NE(lastBox(), nullptr);
  EXPECT_EQ(lastBox()->text, "GDI color depth (32 bpp) is not supported by this D3D device.\n");
  EXPECT_EQ(after, before);
  EXPECT_EQ(after.zFormat, 1);
  // The start and the format change; the refused device adds no set-up, so the old configuration
  // was not torn down and built again.
  EXPECT_EQ(setUps(), 2);
}

// The Devices menu lists up to ten devices of a driver; all ten can be chosen.
TEST_F(CommandTest, DevicesBeyondTheFifthCanBeChosen) {
  platform::MachineSpec m = platform::defaultMachine(1024, 768, 32);
  // The preset already has devices 0 to 3, so i runs from 4 to 9 and adds six, ending at index 9.
  // Each name carries the index that the device gets, which the last check relies on.
  for (int i = 4; i < 10; i++) {
    platform::DeviceSpec extra = m.drivers[0].devices[0];
    extra.name = "Extra " + std::to_string(i);
    m.drivers[0].devices.push_back(extra);
  }
  startMachine(m);
  std::vector<int> chosen;
  // Index 9 is the tenth and last device, index 5 the first one past the fifth, so both ends of
  // the range beyond the fifth are chosen.
  run({[&]() { EXPECT_TRUE(pickMenuItem(shell.window, D3DFECMD_DEVICE_FIRST + 9)); },
       [&]() {
         chosen.push_back(shell.deviceIndex);
         EXPECT_TRUE(pickMenuItem(shell.window, D3DFECMD_DEVICE_FIRST + 5));
       },
       [&]() { chosen.push_back(shell.deviceIndex); }});
  EXPECT_EQ(chosen, (std::vector<int>{9, 5}));
  EXPECT_EQ(std::string(devices[9][0].name), "Extra 9");
}

// Driver 1 cannot render in a window: choosing it asks to go to full screen; Cancel
// keeps the primary driver running. Leaving full screen from it comes back to
// driver 0 in a window, with its best hardware device.
TEST_F(CommandTest, DriverWithoutWindowSupportGoesFullScreenAndComesBack) {
  startMachine(twoDrivers());
  Selection refused{}, onSecondary{}, backHome{};
  Selection start{};
  run({[&]() {
         start = current();
         // The answer has to be queued before the pick, because the pick is what opens the box.
         queueMessageBoxAnswer(IDCANCEL);
         EXPECT_TRUE(pickMenuItem(shell.window, D3DFECMD_DRIVER_FIRST + 1));
       },
       [&]() {
         refused = current();
         EXPECT_RUNNING();
         queueMessageBoxAnswer(IDOK);
         // The same item as before; only the queued answer differs, so the different outcome is
         // due to the answer alone.
         EXPECT_TRUE(pickMenuItem(shell.window, D3DFECMD_DRIVER_FIRST + 1));
       },
       [&]() {
         onSecondary = current();
         // The mode is checked here because the Alt+Enter below leaves it, and currentMode() would
         // then describe driver 0.
         EXPECT_EQ(currentMode().width, 640u);
         EXPECT_EQ(currentMode().depth, 16u);
         pressKeyWith(VK_MENU, VK_RETURN);
       },
       [&]() { backHome = current(); }});
  EXPECT_EQ(refused, start);
  EXPECT_EQ(platform::testing::messageBoxes().front().text,
            "This display driver requires a FullScreen mode.\nPress OK to enter FullScreen mode\n");
  EXPECT_EQ(onSecondary.driver, 1);
  EXPECT_EQ(onSecondary.fullScreen, 1);
  EXPECT_EQ(onSecondary.device, 1);  // its HAL device
  EXPECT_EQ(onSecondary.mode, defaultMode[1]);
  EXPECT_EQ(backHome.driver, 0);
  EXPECT_EQ(backHome.fullScreen, 0);
  EXPECT_EQ(backHome.device, 3);  // T&L HAL
  // The start, the full-screen set-up on driver 1 and the return to driver 0. The cancelled
  // attempt adds none.
  EXPECT_EQ(setUps(), 3);
}

// ---------------------------------------------------------------------------
// Buffering menu and keys
// ---------------------------------------------------------------------------

TEST_F(CommandTest, VSyncAndClearToggleWithoutRebuilding) {
  std::vector<int> vsync, clear;
  std::vector<bool> vsyncMark, clearMark;
  // Takes the state and the menu's check mark together, so the test can show that they change in
  // step.
  auto record = [&]() {
    vsync.push_back(shell.vsync);
    clear.push_back(shell.clearFrame);
    // GetMenuState returns all bits set for a missing item, which would read as checked. The false
    // entries expected below therefore also show that the items exist.
    vsyncMark.push_back(GetMenuState(shell.menuBar, D3DFECMD_VSYNC, MF_BYCOMMAND) & MF_CHECKED);
    clearMark.push_back(GetMenuState(shell.menuBar, D3DFECMD_CLEAR, MF_BYCOMMAND) & MF_CHECKED);
  };
  run({[&]() {
         record();
         pressKey(VK_F4);
         pressKey(VK_F6);
       },
       [&]() {
         record();
         // The second round uses the key for one setting and the menu for the other, so the clear
         // setting is switched on by key and off by menu.
         pressKey(VK_F4);
         EXPECT_TRUE(pickMenuItem(shell.window, D3DFECMD_CLEAR));
       },
       [&]() { record(); }});
  EXPECT_EQ(vsync, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(clear, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(vsyncMark, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(clearMark, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(setUps(), 1);
}

// F4 does nothing on a driver that cannot flip without the vertical blank, even
// when the key is in the table and no Buffering menu exists.
TEST_F(CommandTest, VSyncKeyNeedsTheDriverCapability) {
  struct Case {
    bool twoDrivers;
    DWORD flags;
    int vsyncAfter;
  };
  // Vertical sync starts at 1. On the secondary driver F4 leaves it there; on the default machine
  // it drops to 0, although the flags force the Z-buffer, single buffering and clearing.
  const Case cases[] = {
      {true, D3DFE_PF_FORCE_SECONDARY, 1},
      {false, D3DFE_PF_FORCE_ZBUFFER_ON | D3DFE_PF_FORCE_SINGLEBUFFER | D3DFE_PF_FORCE_CLEAR_ON, 0},
  };
  for (const Case& c : cases) {
    startMachine(c.twoDrivers ? twoDrivers() : platform::defaultMachine(1024, 768, 32));
    testApp.flags = c.flags;
    // Not a value the setting takes, so the check fails if the second step never runs.
    int after = -1;
    run({[&]() { pressKey(VK_F4); }, [&]() { after = shell.vsync; }});
    EXPECT_EQ(after, c.vsyncAfter) << c.twoDrivers;
  }
}

TEST_F(CommandTest, ZBufferKeyAndFormatItems) {
  std::vector<int> zOn;
  LPDIRECTDRAWSURFACE7 zSurface = nullptr;
  DWORD zBits = 0;
  int setUpsBeforeSameFormat = 0;
  run({[&]() {
         zOn.push_back(shell.zBufferOn);
         pressKey(VK_F5);
       },
       [&]() {
         zOn.push_back(shell.zBufferOn);
         // Kept only for the null comparison at the end. The format change in this step rebuilds
         // the surfaces, so this pointer must not be used to call the surface afterwards.
         zSurface = shell.zBuffer;
         EXPECT_TRUE(pickMenuItem(shell.window, D3DFECMD_ZFORMAT_FIRST + 1));
       },
       [&]() {
         DDSURFACEDESC2 d{};
         // DirectDraw rejects a description whose size field is not set. If the call fails or
         // there is no surface, zBits stays 0 and the check for 24 fails.
         d.dwSize = sizeof(d);
         if (shell.zBuffer && shell.zBuffer->GetSurfaceDesc(&d) == DD_OK) zBits = d.ddpfPixelFormat.dwZBufferBitDepth;
         setUpsBeforeSameFormat = setUps();
         // Format 1 is already in use by now, so this command must not rebuild.
         script::command(D3DFECMD_ZFORMAT_FIRST + 1);
       },
       [&]() {
         EXPECT_EQ(setUps(), setUpsBeforeSameFormat);
         pressKey(VK_F5);
       },
       [&]() {
         zOn.push_back(shell.zBufferOn);
         EXPECT_EQ(shell.zBuffer, nullptr);
         EXPECT_EQ(shell.zBufferFormatIndex, 0);
       }});
  EXPECT_EQ(zOn, (std::vector<int>{0, 1, 0}));
  EXPECT_NE(zSurface, nullptr);
  EXPECT_EQ(zBits, 24u);
  // The start, F5 on, the new format and F5 off. Repeating the format adds none.
  EXPECT_EQ(setUps(), 4);
}

TEST_F(CommandTest, ForcedGroupsIgnoreTheirCommands) {
  struct Case {
    DWORD flags;
    std::vector<UINT> keys;  // pressed; nothing may change
  };
  const Case cases[] = {
      {D3DFE_PF_FORCE_ZBUFFER_ON, {VK_F5}},
      {D3DFE_PF_FORCE_ZBUFFER, {VK_F5}},
      {D3DFE_PF_FORCE_CLEAR_ON, {VK_F6}},
      {D3DFE_PF_FORCE_CLEAR_OFF, {VK_F6}},
      {D3DFE_PF_NO_MENU, {VK_F5, VK_F6, VK_RETURN}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    startMachine(platform::defaultMachine(1024, 768, 32));
    testApp.flags = c.flags;
    Selection before{}, after{};
    // The two start values differ, so the comparison below fails if the steps do not run; the two
    // empty selections would compare equal.
    int clearBefore = -1, clearAfter = -2;
    run({[&]() {
           before = current();
           clearBefore = shell.clearFrame;
           // VK_RETURN in the table stands for Alt+Enter; the other keys are pressed alone.
           for (UINT key : c.keys) key == VK_RETURN ? pressKeyWith(VK_MENU, VK_RETURN) : pressKey(key);
         },
         [&]() {
           after = current();
           clearAfter = shell.clearFrame;
         }});
    EXPECT_EQ(after, before);
    EXPECT_EQ(clearAfter, clearBefore);
    // Shows that the ignored keys did not even cause a rebuild with the same settings, which the
    // equal selections alone would miss.
    EXPECT_EQ(setUps(), 1);
  }
}

TEST_F(CommandTest, BufferingItemsRebuildInFullScreen) {
  std::vector<int> buffering;
  int setUpsBeforeSame = 0;
  run({[&]() {
         buffering.push_back((int)shell.buffering);
         EXPECT_TRUE(pickMenuItem(shell.window, D3DFECMD_TRIPLE_BUFFER));
       },
       [&]() {
         buffering.push_back((int)shell.buffering);
         setUpsBeforeSame = setUps();
         // Triple buffering is already running, so this pick must leave the set-up count alone, as
         // the next step checks.
         EXPECT_TRUE(pickMenuItem(shell.window, D3DFECMD_TRIPLE_BUFFER));
       },
       [&]() {
         EXPECT_EQ(setUps(), setUpsBeforeSame);
         EXPECT_TRUE(pickMenuItem(shell.window, D3DFECMD_SINGLE_BUFFER));
       },
       [&]() {
         buffering.push_back((int)shell.buffering);
         // With single buffering there is no back buffer, so the pointer must be null and not left
         // over from the triple-buffered set-up.
         EXPECT_EQ(shell.backBuffer, nullptr);
         EXPECT_TRUE(GetMenuState(shell.menuBar, D3DFECMD_SINGLE_BUFFER, MF_BYCOMMAND) & MF_CHECKED);
       }},
      "-FULLSCREEN");
  // Double at the start, then triple, then single. The repeated triple pick is not recorded here,
  // only its set-up count.
  EXPECT_EQ(buffering, (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(setUps(), 3);
}

// ---------------------------------------------------------------------------
// Full screen and display modes
// ---------------------------------------------------------------------------

struct AltEnterCase {
  const char* commandLine;
  DWORD width, height, depth;  // the full-screen mode reached
};

// Window to full screen keeps the window's size when the driver has that mode at the
// desktop depth, else takes the default mode; and back to the same window.
TEST_F(CommandTest, AltEnterSwitchesBothWays) {
  // The default 640 x 480 window matches a mode at the desktop's 32 bits and keeps its size. A 700
  // x 500 window matches none and falls back to the default mode, 640 x 480 at 16 bits.
  const AltEnterCase cases[] = {{"", 640, 480, 32}, {"-WIDTH=700 -HEIGHT=500", 640, 480, 16}};
  for (const AltEnterCase& c : cases) {
    SCOPED_TRACE(c.commandLine);
    startMachine(platform::defaultMachine(1024, 768, 32));
    DWORD width = 0, height = 0, depth = 0, screenWidth = 0;
    int fullScreen = -1, windowAgain = -1;
    DWORD windowWidth = 0;
    run({[&]() { pressKeyWith(VK_MENU, VK_RETURN); },
         [&]() {
           fullScreen = shell.fullScreen;
           width = currentMode().width;
           height = currentMode().height;
           depth = currentMode().depth;
           screenWidth = (DWORD)GetSystemMetrics(SM_CXSCREEN);
           EXPECT_EQ(testApp.initViewWidth, width);
           pressKeyWith(VK_MENU, VK_RETURN);
         },
         [&]() {
           windowAgain = shell.fullScreen;
           // The application notes the size passed at its latest InitView, so after the second
           // switch this is the width of the window and no longer that of the display mode.
           windowWidth = testApp.initViewWidth;
           EXPECT_EQ((DWORD)GetSystemMetrics(SM_CXSCREEN), 1024u);
         }},
        c.commandLine);
    EXPECT_EQ(fullScreen, 1);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(depth, c.depth);
    EXPECT_EQ(screenWidth, c.width);  // the desktop follows the display mode
    EXPECT_EQ(windowAgain, 0);
    // The first character is zero only for the empty command line, so this expects 700 when a size
    // was given and the default 640 otherwise.
    EXPECT_EQ(windowWidth, *c.commandLine ? 700u : 640u);
    EXPECT_EQ(setUps(), 3);
  }
}

// In a window, a mode at the desktop depth sizes the window; one at another depth
// asks to go to full screen. In full screen the current mode rebuilds.
TEST_F(CommandTest, DisplayModeCommands) {
  int mode800x32 = -1, mode800x16 = -1;
  Selection afterCancel{}, beforeCancel{};
  run({[&]() {
         // The indices are looked up in the running shell rather than written as numbers, so the
         // menu items built from them follow its own mode table.
         mode800x32 = D3DFEFindMode(0, 800, 600, 32);
         mode800x16 = D3DFEFindMode(0, 800, 600, 16);
         EXPECT_TRUE(pickMenuItem(shell.window, D3DFECMD_MODE_FIRST + mode800x32));
       },
       [&]() {
         EXPECT_EQ(shell.fullScreen, 0);
         EXPECT_EQ(shell.windowWidth, 800u);
         EXPECT_EQ(shell.windowHeight, 600u);
         EXPECT_EQ(testApp.initViewWidth, 800u);
         RECT client;
         GetClientRect(shell.window, &client);
         // A client rectangle starts at 0, 0, so its right edge is its width. This checks the real
         // window, not just the size that the shell remembers.
         EXPECT_EQ(client.right, 800);
         beforeCancel = current();
         queueMessageBoxAnswer(IDCANCEL);
         EXPECT_TRUE(pickMenuItem(shell.window, D3DFECMD_MODE_FIRST + mode800x16));
       },
       [&]() {
         afterCancel = current();
         EXPECT_RUNNING();
         queueMessageBoxAnswer(IDOK);
         EXPECT_TRUE(pickMenuItem(shell.window, D3DFECMD_MODE_FIRST + mode800x16));
       },
       [&]() {
         EXPECT_EQ(shell.fullScreen, 1);
         EXPECT_EQ(shell.modeIndex, mode800x16);
         // The start, the window resized to 800 x 600 and the switch to full screen; the cancelled
         // box adds none.
         EXPECT_EQ(setUps(), 3);
         // Unlike a repeated driver, device, Z format or buffering choice, picking the current
         // mode in full screen does rebuild, so the last step expects a fourth set-up.
         EXPECT_TRUE(pickMenuItem(shell.window, D3DFECMD_MODE_FIRST + mode800x16));
       },
       [&]() { EXPECT_EQ(setUps(), 4); }});
  EXPECT_EQ(afterCancel, beforeCancel);
  EXPECT_EQ(script::stepsRun(), 5u);
  // Two boxes, the cancelled one and the accepted one. Fatal, because the first entry is read
  // next.
  ASSERT_GE(platform::testing::messageBoxes().size(), 2u);
  EXPECT_EQ(platform::testing::messageBoxes()[0].text,
            "Your current GDI colour depth is 32 bpp\nand does not correspond to the selected resolution.\n"
            "Therefore you can not set this resolution in Window Mode.\nSelect OK to set this resolution in "
            "FullScreen mode.");
}

// ---------------------------------------------------------------------------
// Information line, capture, exit, other numbers
// ---------------------------------------------------------------------------

TEST_F(CommandTest, TabWritesTheInformationLine) {
  // A 16-bit desktop makes Alt+Enter reach 640x480x16, the same size and depth as the window, so
  // the three lines differ only in the buffering mark and the rate.
  startMachine(platform::defaultMachine(1024, 768, 16));
  testApp.flags = D3DFE_PF_ZBUFFER;
  run({[&]() {
         // The rate is overwritten just before the key, in the same step, so that the line shows a
         // known number rather than a measured one. A different rate each time tells the three
         // lines apart.
         shell.framesPerSecond = 60;
         pressKey(VK_TAB);
       },
       [&]() { pressKeyWith(VK_MENU, VK_RETURN); },
       [&]() {
         shell.framesPerSecond = 59;
         pressKey(VK_TAB);
         EXPECT_TRUE(pickMenuItem(shell.window, D3DFECMD_TRIPLE_BUFFER));
       },
       [&]() {
         shell.framesPerSecond = 7;
         pressKey(VK_TAB);
       }});
  EXPECT_TRUE(logged("640x480x16  Z     60 fps\n"));
  // Double buffering is marked DB and triple TB; in a window that column stays blank.
  EXPECT_TRUE(logged("640x480x16  Z  DB   59 fps\n"));
  EXPECT_TRUE(logged("640x480x16  Z  TB   7 fps\n"));
}

TEST_F(CommandTest, ScreenCaptureExitAndUnknownNumbers) {
  namespace fs = std::filesystem;
  fs::path directory = fs::temp_directory_path() / "vantrel-window-capture-test";
  // A capture left behind by an interrupted run would upset the file count below.
  fs::remove_all(directory);
  fs::create_directories(directory);
  fs::path previous = fs::current_path();
  fs::current_path(directory);  // captures go to the current directory
  LRESULT unknown = -1;
  int frames = 0;
  run({[&]() {
         unknown = script::command(12345);
         pressKey(VK_F12);
       },
       [&]() {
         EXPECT_RUNNING();
         // Read before Escape, so the comparison after the run shows that no further frame was
         // rendered once the exit was asked for.
         frames = testApp.renderSceneCalls;
         pressKey(VK_ESCAPE);
       },
       [&]() { ADD_FAILURE() << "ran after Escape"; }});
  int files = 0;
  // Each comparison adds 0 or 1, which counts the bitmaps and ignores other files.
  for (const auto& entry : fs::directory_iterator(directory)) files += entry.path().extension() == ".bmp";
  // The current directory belongs to the whole process, so it is put back for later tests, and
  // before the removal, since Windows does not delete a directory that is in use as the current
  // one.
  fs::current_path(previous);
  fs::remove_all(directory);
  EXPECT_EQ(unknown, 0);
  EXPECT_TRUE(logged("Tarvex : Screen capture occuring\n"));
  EXPECT_EQ(files, 1);
  EXPECT_EQ(testApp.renderSceneCalls, frames);
  // The exit through Escape must tear down the view and end the application exactly once each.
  EXPECT_EQ(testApp.count("FreeView"), 1);
  EXPECT_EQ(testApp.count("AppEnd"), 1);
}

}  // namespace
