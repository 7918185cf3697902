// The program entry run in-process on the headless machine: exit paths E1 to E7,
// the auto-kill's exit code, the start-up selection, window placement, the main
// loop's render failure and shutdown.
#include <string>

#include "test_app.h"

namespace {

using platform::MachineSpec;
using platform::defaultMachine;
namespace pt = platform::testing;

// Each test prepares a machine or the test application's flags and callbacks, runs the whole
// program through runShell and afterwards reads shell, testApp, the log and the message boxes.
class StartupTest : public ShellTest {
 protected:
  // Checks the box and line of an exit path and the end of the program.
  static void expectExitPath(const char* line, const char* box, UINT icon, HWND owner) {
    EXPECT_TRUE(logged(line)) << line;
    // The lines below dereference lastBox(), so a missing box has to stop this helper here. An
    // ASSERT leaves only the helper; the calling test goes on with its remaining checks.
    ASSERT_NE(lastBox(), nullptr);
    EXPECT_EQ(lastBox()->text, box);
    // The mask keeps the icon bits of the message box flags, so a change of buttons does not
    // matter here: MB_ICONERROR is 0x10 and MB_ICONWARNING is 0x30.
    EXPECT_EQ(lastBox()->flags & 0xF0, icon);
    EXPECT_EQ(lastBox()->owner, owner);
    std::vector<std::string> lines = pt::debugLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Tarvex : End of program");
  }
};

TEST_F(StartupTest, E1WindowsOlderThanFour) {
  MachineSpec machine = defaultMachine(1024, 768, 32);
  machine.osMajor = 3;
  machine.osMinor = 51;
  startMachine(machine);
  // With -AUTOKILL a run that got past the version check would end with 555, so 0 shows that the
  // program stopped before its main loop.
  EXPECT_EQ(runShell("-AUTOKILL"), 0);
  expectExitPath("Tarvex *ERROR* : Windows 98 minimum is required to run Tarvex for DirectX 7.\n",
                 "Windows 98 minimum is required to run Tarvex for DirectX 7.", MB_ICONERROR, nullptr);
  EXPECT_EQ(lastBox()->caption, "Tarvex");
  EXPECT_TRUE(testApp.calls.empty());
}

TEST_F(StartupTest, WindowsNinetyFivePassesTheVersionCheck) {
  MachineSpec machine = defaultMachine(1024, 768, 32);
  machine.osMajor = 4;
  machine.osMinor = 0;
  machine.osPlatformId = VER_PLATFORM_WIN32_WINDOWS;
  startMachine(machine);
  // Version 4.0 is the lower edge that still passes. A limit of 0 ends the run after one frame,
  // and 555 proves that the main loop was reached.
  EXPECT_EQ(runShell("-AUTOKILL_TIME=0"), 555);
}

TEST_F(StartupTest, VersionCheckReadsTheServicePackOnNT) {
  MachineSpec machine = defaultMachine(1024, 768, 32);
  machine.osMajor = 5;
  machine.osMinor = 0;
  startMachine(machine);  // CSDVersion 0x300, compared as a number
  // The parts are compared in order of weight on this 5.0 machine with service pack 0x300. An
  // equal pack passes and 0x301 fails; 4.10 passes because major 5 already decides, and 5.1 fails
  // on the minor number, whatever the pack.
  EXPECT_TRUE(D3DFECheckWindowsVersion(5, 0, 0x300));
  EXPECT_FALSE(D3DFECheckWindowsVersion(5, 0, 0x301));
  EXPECT_TRUE(D3DFECheckWindowsVersion(4, 10, 9));
  EXPECT_FALSE(D3DFECheckWindowsVersion(5, 1, 0));
}

TEST_F(StartupTest, E2DesktopBelowSixteenBits) {
  startMachine(defaultMachine(1024, 768, 8));
  EXPECT_EQ(runShell(), 0);
  expectExitPath("Tarvex *ERROR* : Color depth is lower than 16 bpp.\n",
                 "Can not run program with a color depth of 8\nColor depth must be at least 16 bpp", MB_ICONERROR,
                 nullptr);
  // The depth check comes before AppStart, so the application has nothing to undo and AppEnd is
  // not called either.
  EXPECT_TRUE(testApp.calls.empty());
}

TEST_F(StartupTest, SixteenBitDesktopRuns) {
  startMachine(defaultMachine(1024, 768, 16));
  EXPECT_EQ(runShell("-AUTOKILL_TIME=2"), 555);
  // Sixteen bits is the lowest depth accepted. The limit counts frames that may pass before the
  // kill, so a limit of 2 gives 3 rendered frames.
  EXPECT_EQ(testApp.renderSceneCalls, 3);
}

TEST_F(StartupTest, E3WindowNotCreated) {
  // With a previous instance the class is not registered, so the window cannot be.
  EXPECT_EQ(runShell("", reinterpret_cast<HINSTANCE>(uintptr_t{1})), 0);
  expectExitPath("Tarvex *ERROR* : Window could not be created\n", "Unable to create Window", MB_ICONERROR, nullptr);
  EXPECT_TRUE(testApp.calls.empty());
}

TEST_F(StartupTest, E4ConfigurationFailed) {
  ASSERT_TRUE(pt::injectDxFailure("DirectDrawEnumerateExA", E_FAIL));
  EXPECT_EQ(runShell(), 0);
  // Two lines are expected because the enumeration logs its own failure and the caller then logs
  // that the configuration failed. Only the caller's failure reaches the message box.
  EXPECT_TRUE(logged("Tarvex *ERROR* : DirectDrawEnumerateEx() failed.\n"));
  expectExitPath("Tarvex *ERROR* : D3DFEGetDirectDrawConfig() failed.\n",
                 "DirectDraw configuration does not match minimal requirements", MB_ICONERROR, nullptr);
  EXPECT_TRUE(testApp.calls.empty());
}

TEST_F(StartupTest, E5SecondaryWantedWithOneDriver) {
  // The application asks for the secondary driver through its flags, so the refusal can come only
  // after AppStart has run. That is why AppEnd must follow and why the box carries the
  // application's caption, where E1 shows the shell's own.
  testApp.flags = D3DFE_PF_SECONDARY;
  EXPECT_EQ(runShell(), 0);
  expectExitPath("Tarvex *ERROR* : No secondary device exists so it can't be forced On!\n",
                 "Secondary device has been selected in the User Preferences\nbut no secondary device is available. "
                 "Exiting program",
                 MB_ICONWARNING, nullptr);
  EXPECT_EQ(lastBox()->caption, "TestApp");
  EXPECT_EQ(testApp.calls, (std::vector<std::string>{"AppStart", "AppEnd"}));
}

// The secondary driver asked for on the command line without -FULLSCREEN: it renders
// only in full screen, so full screen is implied (as the application's secondary
// flag does), with a line saying so; with -FULLSCREEN nothing needs saying. The
// request is never moved back to the primary driver.
TEST_F(StartupTest, SecondaryDriverIsNeverDroppedSilently) {
  static const char kImplied[] = "Tarvex : The secondary display driver renders only in full screen: starting in full "
                                 "screen at 640x480x16.\n";
  struct Case {
    const char* commandLine;
    // Whether the line about implied full screen is expected.
    bool line;
  } cases[] = {
      {"-SECONDARY -AUTOKILL_TIME=1", true},
      {"-SECONDARY -WIDTH=800 -HEIGHT=600 -AUTOKILL_TIME=1", true},
      {"-SECONDARY -FULLSCREEN -AUTOKILL_TIME=1", false},
  };
  for (const Case& c : cases) {
    MachineSpec machine;
    std::string error;
    ASSERT_TRUE(platform::machinePreset("two-drivers", machine, error)) << error;
    // The last case expects the line to be absent although the earlier ones wrote it, so each pass
    // depends on a log that starts afresh.
    startMachine(machine);
    SCOPED_TRACE(c.commandLine);
    EXPECT_EQ(runShell(c.commandLine), 555);
    EXPECT_EQ(shell.driverIndex, 1);
    EXPECT_EQ(shell.fullScreen, 1);
    EXPECT_EQ(logged(kImplied), c.line);
    EXPECT_EQ(testApp.renderSceneCalls, 2);
    EXPECT_TRUE(pt::messageBoxes().empty());
  }
}

TEST_F(StartupTest, E6SelectionRefused) {
  // A desktop depth the devices cannot render at: the check refuses.
  MachineSpec machine = defaultMachine(1024, 768, 24);
  // A 24-bit desktop passes the 16-bit minimum of E2, so the run gets as far as the device check.
  // Leaving only 16 and 32 in the mask makes that check fail.
  for (auto& device : machine.drivers[0].devices) device.renderBitDepths = DDBD_16 | DDBD_32;
  startMachine(machine);
  EXPECT_EQ(runShell(), 0);
  EXPECT_TRUE(logged("GDI color depth (24 bpp) is not supported by this D3D device.\n"));
  expectExitPath("Tarvex *ERROR* : D3DFECheckRenderingVariables failed in Winmain().\n",
                 "Default variables are not supported", MB_ICONERROR, shell.window);
  EXPECT_EQ(testApp.calls, (std::vector<std::string>{"AppStart", "AppEnd"}));
}

TEST_F(StartupTest, E7SetUpFailed) {
  // A failing surface request stops the set-up between AppStart and InitView. AppEnd is still
  // owed, but FreeView is not, since no view was initialised.
  ASSERT_TRUE(pt::injectDxFailure("IDirectDraw7::CreateSurface", E_FAIL));
  EXPECT_EQ(runShell(), 0);
  expectExitPath("Tarvex *ERROR* : D3DFEInitialiseDirect3D() failed in Winmain().\n", "Failed to initialise Direct3D\n",
                 MB_ICONERROR, shell.window);
  EXPECT_EQ(testApp.calls, (std::vector<std::string>{"AppStart", "AppEnd"}));
  EXPECT_EQ(shell.directDraw, nullptr);  // released after AppEnd
  EXPECT_EQ(shell.frontBuffer, nullptr);
}

TEST_F(StartupTest, AutoKillEndsWithCode555AfterTwentyOneFrames) {
  EXPECT_EQ(runShell("-AUTOKILL"), 555);
  // The same rule as for an explicit limit: -AUTOKILL_TIME=0 renders 1 frame, 1 renders 2 and 2
  // renders 3, so plain -AUTOKILL behaves like a limit of 20.
  EXPECT_EQ(testApp.renderSceneCalls, 21);
  EXPECT_EQ(shell.frameCount, 21u);
  EXPECT_TRUE(logged("Tarvex AUTOKILL : 21 frames elapsed, quitting application\n"));
  // The complete order of a normal run: FreeView undoes InitView before AppEnd undoes AppStart.
  EXPECT_EQ(testApp.calls, (std::vector<std::string>{"AppStart", "InitView", "FreeView", "AppEnd"}));
  EXPECT_EQ(pt::debugLines().back(), "Tarvex : End of program");
  EXPECT_FALSE(IsWindow(shell.window));
}

TEST_F(StartupTest, ExitCommandEndsWithCodeZero) {
  testApp.onRender = [](LPDIRECT3DDEVICE7) {
    // The command is posted, not sent, so the current frame finishes first and the loop handles
    // the message before a fourth one. The call counter already includes the frame being rendered.
    if (testApp.renderSceneCalls == 3) PostMessageA(shell.window, WM_COMMAND, 19802, 0);
  };
  EXPECT_EQ(runShell(), 0);
  EXPECT_EQ(testApp.renderSceneCalls, 3);
  EXPECT_EQ(testApp.calls.back(), "AppEnd");
}

TEST_F(StartupTest, AppStartSeesTheWindowUnshownAndTheStrippedArguments) {
  // These checks must run inside AppStart, because the window's visibility and the selection can
  // change later in the run.
  testApp.onStart = [] {
    EXPECT_FALSE(IsWindowVisible(shell.window));
    EXPECT_EQ(shell.driverIndex, 0);
    EXPECT_EQ(shell.modeIndex, defaultMode[0]);
  };
  EXPECT_EQ(runShell("mine -AUTOKILL_TIME=0 -buffer=2 -capture=9 more"), 555);
  // The shell removes the auto-kill and capture options but leaves -BUFFER in place, although it
  // acts on it too. What remains reaches the application in upper case, with single spaces where
  // options were taken out.
  EXPECT_EQ(testApp.arguments, "MINE -BUFFER=2 MORE");
  EXPECT_EQ(testApp.startInstance, GetModuleHandleA(nullptr));
  EXPECT_EQ(testApp.startWindow, shell.window);
  EXPECT_STREQ(shell.caption, "TestApp");
}

TEST_F(StartupTest, CommandLineOverridesTheApplication) {
  // The two sources disagree only on buffering, where the command line wins with 2. Full screen is
  // not mentioned there, so the application's flag stays in force.
  testApp.flags = D3DFE_PF_TRIPLEBUFFER | D3DFE_PF_FULLSCREEN;
  EXPECT_EQ(runShell("-AUTOKILL_TIME=0 -BUFFER=2"), 555);
  EXPECT_EQ(shell.buffering, 2u);
  EXPECT_EQ(shell.fullScreen, 1);
}

// The first two values are the screen given to the machine; the others are the sizes expected in
// shell after the run.
struct ScreenCase {
  uint32_t screenWidth, screenHeight;
  DWORD windowWidth, windowHeight, maxWidth, maxHeight;
};

TEST_F(StartupTest, WindowSizeFollowsTheScreen) {
  // The largest window is the screen itself, but not above 1024x768: 1280x1024 is cut to that,
  // while 800x600 stays. The starting size steps down before the screen is filled, so 720x540
  // already gets 512x384 although 640x480 would fit.
  const ScreenCase cases[] = {
      {1280, 1024, 640, 480, 1024, 768},
      {800, 600, 640, 480, 800, 600},
      {720, 540, 512, 384, 720, 540},
      {600, 200, 320, 200, 600, 200},
  };
  for (const ScreenCase& c : cases) {
    startMachine(defaultMachine(c.screenWidth, c.screenHeight, 32));
    EXPECT_EQ(runShell("-AUTOKILL_TIME=0"), 555) << c.screenWidth;
    EXPECT_EQ(shell.windowWidth, c.windowWidth) << c.screenWidth;
    EXPECT_EQ(shell.windowHeight, c.windowHeight) << c.screenWidth;
    EXPECT_EQ(shell.maxWindowWidth, c.maxWidth) << c.screenWidth;
    EXPECT_EQ(shell.maxWindowHeight, c.maxHeight) << c.screenWidth;
    EXPECT_EQ(testApp.initViewWidth, c.windowWidth) << c.screenWidth;
  }
}

TEST_F(StartupTest, TallWindowsStart38PixelsDown) {
  // The position is read during a frame because the window no longer exists once runShell has
  // returned. Horizontally it is centred: (1024 - 640) / 2 = 192.
  testApp.onRender = [](LPDIRECT3DDEVICE7) {
    POINT origin = {0, 0};
    ClientToScreen(shell.window, &origin);
    EXPECT_EQ(origin.y, 38);
    EXPECT_EQ(origin.x, (1024 - 640) / 2);
  };
  EXPECT_EQ(runShell("-AUTOKILL_TIME=0 -HEIGHT=700"), 555);
  EXPECT_EQ(shell.clientY, 38u);
  // Checks inside a callback pass unnoticed if it is never called, so this makes sure that the
  // frame was rendered.
  EXPECT_EQ(testApp.renderSceneCalls, 1);
}

TEST_F(StartupTest, MissingReferenceDeviceFallsBackToDeviceZero) {
  MachineSpec machine = defaultMachine(1024, 768, 32);
  // Entry 1 of the device list is the reference device. Without it -REFDEVICE finds nothing, and
  // the run continues with a warning instead of failing.
  machine.drivers[0].devices.erase(machine.drivers[0].devices.begin() + 1);
  startMachine(machine);
  EXPECT_EQ(runShell("-AUTOKILL_TIME=0 -REFDEVICE"), 555);
  EXPECT_TRUE(logged("Tarvex *WARNING* : Reference driver not available.\nUse the registry file enablerefrast.reg in "
                     "the DirectX 7 SDK to enable it.\nUsing RGB driver.\n"));
  EXPECT_EQ(shell.deviceIndex, 0);
}

TEST_F(StartupTest, DefaultDeviceIsTheBestHardwareOne) {
  EXPECT_EQ(runShell("-AUTOKILL_TIME=0"), 555);
  EXPECT_EQ(devices[shell.deviceIndex][0].caps.deviceGUID, IID_IDirect3DTnLHalDevice);
  EXPECT_EQ(runShell("-AUTOKILL_TIME=0 -RGBDEVICE"), 555);
  EXPECT_EQ(shell.deviceIndex, 0);
  EXPECT_EQ(runShell("-AUTOKILL_TIME=0 -REFDEVICE"), 555);
  EXPECT_EQ(devices[shell.deviceIndex][0].caps.deviceGUID, IID_IDirect3DRefDevice);
}

struct DepthCase {
  const char* commandLine;
  DWORD zBits;        // Z mask bits of the chosen format
  DWORD stencilBits;  // stencil mask bits of the chosen format
};

TEST_F(StartupTest, ZBufferFormatFromDepthAndStencilOptions) {
  // The default devices list Z 16, 24, 32 and 24 + 8 stencil.
  const DepthCase cases[] = {
      {"-AUTOKILL_TIME=0", 16, 0},
      {"-AUTOKILL_TIME=0 -DEPTH=24 -STENCIL=8", 24, 8},
      {"-AUTOKILL_TIME=0 -DEPTH=24", 24, 8},  // the last with 24 Z bits, stencil or not
      {"-AUTOKILL_TIME=0 -DEPTH=32", 32, 0},
      {"-AUTOKILL_TIME=0 -DEPTH=16 -STENCIL=8", 16, 0},  // no match: the default stays
  };
  for (const DepthCase& c : cases) {
    startMachine(defaultMachine(1024, 768, 32));
    testApp.flags = D3DFE_PF_ZBUFFER;
    EXPECT_EQ(runShell(c.commandLine), 555) << c.commandLine;
    // The format index means something only within the list of the chosen device, so both indices
    // from shell are needed for the lookup.
    const DDPIXELFORMAT& format = devices[shell.deviceIndex][0].zBufferFormats[shell.zBufferFormatIndex];
    EXPECT_EQ(D3DFECountBits(format.dwZBitMask), c.zBits) << c.commandLine;
    EXPECT_EQ(D3DFECountBits(format.dwStencilBitMask), c.stencilBits) << c.commandLine;
  }
}

TEST_F(StartupTest, StencilFlagPicksTheFirstStencilFormat) {
  testApp.flags = D3DFE_PF_ZBUFFER | D3DFE_PF_STENCIL;
  EXPECT_EQ(runShell("-AUTOKILL_TIME=0"), 555);
  const DDPIXELFORMAT& format = devices[shell.deviceIndex][0].zBufferFormats[shell.zBufferFormatIndex];
  EXPECT_TRUE(format.dwFlags & DDPF_STENCILBUFFER);
}

struct RenderFailureCase {
  DWORD flags;
  // Covers both log lines and the message box; the quiet flag suppresses them together.
  bool reported;
};

TEST_F(StartupTest, RenderFailureEndsTheProgramQuietlyWhenAsked) {
  for (RenderFailureCase c : {RenderFailureCase{0, true}, RenderFailureCase{D3DFE_PF_QUIET_FAILURES, false}}) {
    startMachine(defaultMachine(1024, 768, 32));
    testApp.flags = c.flags;
    // A zero from the scene callback means failure. The loop must stop after that one frame and
    // the program must end with 0, with AppEnd still called.
    testApp.renderSceneResult = 0;
    EXPECT_EQ(runShell(), 0);
    EXPECT_EQ(testApp.renderSceneCalls, 1);
    EXPECT_EQ(logged("Tarvex *ERROR* : RenderScene failed in D3DFERender()\n"), c.reported);
    EXPECT_EQ(logged("Tarvex : D3DFERender() has failed! Aborting program\n"), c.reported);
    EXPECT_EQ(pt::messageBoxes().size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(lastBox()->text, "Rendering has failed\nAborting program");
    }
    EXPECT_EQ(testApp.calls.back(), "AppEnd");
  }
}

TEST_F(StartupTest, CursorIsShownAgainAfterFullScreen) {
  // The lambda captures nothing, so the value has to travel out through a static variable.
  static int countDuringFrame;
  testApp.onRender = [](LPDIRECT3DDEVICE7) { countDuringFrame = pt::cursorDisplayCount(); };
  int before = pt::cursorDisplayCount();
  EXPECT_EQ(runShell("-FULLSCREEN -AUTOKILL_TIME=1"), 555);
  // Only the difference is compared, because the display count is a running total that need not
  // start at zero. One hide must be matched by exactly one show.
  EXPECT_EQ(countDuringFrame, before - 1);
  EXPECT_EQ(pt::cursorDisplayCount(), before);
  RECT clip;
  EXPECT_FALSE(pt::cursorClip(&clip));
}

TEST_F(StartupTest, FrameRateTimerRunsUnlessMeasuredPerFrame) {
  testApp.onRender = [](LPDIRECT3DDEVICE7) { pt::advanceTime(100); };
  // With a limit of 60 there are 61 frames of 100 ms, about 6 seconds of simulated time, which is
  // enough for several ticks.
  EXPECT_EQ(runShell("-AUTOKILL_TIME=60"), 555);
  EXPECT_GT(shell.framesPerSecond, 0u);  // ticks came every 20 frames of 100 ms: 10 fps

  startMachine(defaultMachine(1024, 768, 32));
  testApp.flags = D3DFE_PF_FRAME_RATE_PER_FRAME;
  testApp.onRender = [](LPDIRECT3DDEVICE7) { pt::advanceTime(20); };
  EXPECT_EQ(runShell("-AUTOKILL_TIME=10"), 555);
  // Measured per frame the rate is exact: 1000 ms / 20 ms = 50.
  EXPECT_EQ(shell.framesPerSecond, 50u);
}

}  // namespace
