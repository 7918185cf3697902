// The frame: clear flags, presentation by flip or clipped copy, vertical-blank
// waits, lost-surface restore, the scheduled capture, and the frame-rate figures.
#include <filesystem>
#include <string>

#include "test_app.h"
#include "texture_load.h"

namespace {

using platform::MachineSpec;
using platform::defaultMachine;
namespace pt = platform::testing;
namespace fs = std::filesystem;

class FrameTest : public ShellTest {
 protected:
  // Counts the recorded calls whose argument text contains the fragment. A call counts once
  // however often the fragment occurs in it.
  static int countCalls(const char* method, const char* fragment) {
    int n = 0;
    for (const pt::DxCall& call : pt::dxCalls(method)) n += call.args.find(fragment) != std::string::npos;
    return n;
  }
};

// One Clear call can carry both flags, so clears is the number of calls and not the sum of the
// other two counts.
struct ClearCase {
  DWORD flags;
  int targetClears;
  int zClears;
  int clears;
};

TEST_F(FrameTest, ClearFlagsFollowClearAndZBufferSettings) {
  // With -AUTOKILL_TIME=2 three frames are drawn, numbers 0 to 2, so each count is 0 or 3. The
  // fourth row clears colour and depth in the same three calls; D3DFE_PF_NO_ZCLEAR in the third
  // drops only the depth part.
  const ClearCase cases[] = {
      {D3DFE_PF_CLEAR, 3, 0, 3},
      {D3DFE_PF_ZBUFFER, 0, 3, 3},
      {D3DFE_PF_ZBUFFER | D3DFE_PF_CLEAR | D3DFE_PF_NO_ZCLEAR, 3, 0, 3},
      {D3DFE_PF_ZBUFFER | D3DFE_PF_CLEAR, 3, 3, 3},
      {0, 0, 0, 0},
  };
  for (const ClearCase& c : cases) {
    startMachine(defaultMachine(1024, 768, 32));
    testApp.flags = c.flags;
    SCOPED_TRACE(c.flags);
    // 555 is the result of a run ended by the automatic stop; the tests where rendering fails for
    // good expect 0 instead.
    EXPECT_EQ(runShell("-AUTOKILL_TIME=2"), 555);
    EXPECT_EQ((int)pt::dxCallCount("IDirect3DDevice7::Clear"), c.clears);
    EXPECT_EQ(countCalls("IDirect3DDevice7::Clear", "D3DCLEAR_TARGET"), c.targetClears);
    EXPECT_EQ(countCalls("IDirect3DDevice7::Clear", "D3DCLEAR_ZBUFFER"), c.zClears);
    if (c.targetClears) {
      EXPECT_EQ(countCalls("IDirect3DDevice7::Clear", "color=0x00969696"), c.clears);
    }
  }
}

TEST_F(FrameTest, FailedClearIsOnlyAWarning) {
  testApp.flags = D3DFE_PF_CLEAR;
  testApp.onStart = [] { pt::injectDxFailure("IDirect3DDevice7::Clear", E_FAIL); };
  EXPECT_EQ(runShell("-AUTOKILL_TIME=1"), 555);
  EXPECT_TRUE(logged("Tarvex *WARNING* : Viewport clear failed in D3DFERender()\n"));
  // Both frames still reach the scene, although a clear failed on the way.
  EXPECT_EQ(testApp.renderSceneCalls, 2);
}

TEST_F(FrameTest, WindowClearWaitsForThePreviousCopy) {
  testApp.flags = D3DFE_PF_CLEAR;
  // Three answers of "still drawing" and then a success make four status queries for the single
  // frame, which shows that the clear polls until the copy is done.
  testApp.onStart = [] { pt::injectDxFailure("IDirectDrawSurface7::GetBltStatus", DDERR_WASSTILLDRAWING, 3); };
  EXPECT_EQ(runShell("-AUTOKILL_TIME=0"), 555);
  EXPECT_EQ(pt::dxCallCount("IDirectDrawSurface7::GetBltStatus"), 4u);
}

TEST_F(FrameTest, WindowCopyWaitsForTheVerticalBlankOnlyWithVsync) {
  EXPECT_EQ(runShell("-AUTOKILL_TIME=4"), 555);
  EXPECT_EQ(pt::dxCallCount("IDirectDraw7::WaitForVerticalBlank"), 5u);
  // DDBLT_WAIT waits for a busy blitter, not for the vertical blank; that wait is the separate
  // call counted above.
  EXPECT_EQ(countCalls("IDirectDrawSurface7::Blt", "DDBLT_WAIT"), 5);
  EXPECT_EQ(pt::dxCallCount("IDirectDrawSurface7::Flip"), 0u);

  startMachine(defaultMachine(1024, 768, 32));
  testApp.flags = D3DFE_PF_NO_VSYNC;
  EXPECT_EQ(runShell("-AUTOKILL_TIME=4"), 555);
  EXPECT_EQ(pt::dxCallCount("IDirectDraw7::WaitForVerticalBlank"), 0u);
  // Five again and not ten: the counts cover the second run alone. The frame is still copied
  // without vsync, only the wait is gone.
  EXPECT_EQ(pt::dxCallCount("IDirectDrawSurface7::Blt"), 5u);
}

TEST_F(FrameTest, WindowCopyShowsTheFrameInTheClientArea) {
  // Static, so that the lambda can fill it without a capture and the checks after the run can read
  // it.
  static POINT origin;
  testApp.onRender = [](LPDIRECT3DDEVICE7 device) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF20A040, 1.0f, 0);
    // The window has a frame and a position of its own, so the client area's corner must be
    // converted before screen pixels are read.
    origin = POINT{0, 0};
    ClientToScreen(shell.window, &origin);
  };
  EXPECT_EQ(runShell("-AUTOKILL_TIME=0"), 555);
  EXPECT_EQ(pt::screenPixel(origin.x, origin.y), 0x20A040u);
  // The client area is 640x480, so offset (639, 479) is its last pixel and the next one to the
  // right must not show the frame.
  EXPECT_EQ(pt::screenPixel(origin.x + 639, origin.y + 479), 0x20A040u);
  EXPECT_NE(pt::screenPixel(origin.x + 640, origin.y + 479), 0x20A040u);
}

TEST_F(FrameTest, WindowCopyNeverReadsBeyondTheBackBuffer) {
  // The client area has grown ahead of the next set-up: only the back buffer's
  // windowWidth x windowHeight corner is copied.
  testApp.onRender = [](LPDIRECT3DDEVICE7) { shell.windowWidth = 600; };
  EXPECT_EQ(runShell("-AUTOKILL_TIME=0"), 555);
  EXPECT_EQ(countCalls("IDirectDrawSurface7::Blt", "<- (0,0)-(600,480)"), 1);
}

TEST_F(FrameTest, EmptyClientAreaCopiesNothingAndStillCounts) {
  testApp.onRender = [](LPDIRECT3DDEVICE7) {
    if (testApp.renderSceneCalls != 1) return;
    // SetWindowPos delivers its size message before it returns, so the flag needs to be set only
    // around the call.
    shell.ignoreSizeMessages = 1;  // not a user's resize: no rebuild
    // An outer size of 2x2 leaves no room inside the window's borders, which makes the client area
    // empty.
    SetWindowPos(shell.window, nullptr, 0, 0, 2, 2, SWP_NOMOVE | SWP_NOZORDER);
    shell.ignoreSizeMessages = 0;
  };
  EXPECT_EQ(runShell("-AUTOKILL_TIME=1"), 555);
  EXPECT_EQ(pt::dxCallCount("IDirectDrawSurface7::Blt"), 0u);
  EXPECT_EQ(pt::dxCallCount("IDirectDraw7::WaitForVerticalBlank"), 0u);
  // Both frames count even though nothing was copied, so the automatic stop is still reached.
  EXPECT_EQ(shell.frameCount, 2u);
}

// flips counts the calls with DDFLIP_WAIT and noVsyncFlips those with DDFLIP_NOVSYNC. One call may
// carry both flags and appear in both counts.
struct FlipCase {
  const char* commandLine;
  DWORD flags;
  int flips;
  int noVsyncFlips;
};

TEST_F(FrameTest, FullScreenFlipsWithOrWithoutVsync) {
  // Three frames are drawn in each case. With three buffers and no vsync, all three flips carry
  // both flags; with a single buffer there is no flip and no copy, as nothing is left to present.
  const FlipCase cases[] = {
      {"-FULLSCREEN -AUTOKILL_TIME=2", 0, 3, 0},
      {"-FULLSCREEN -AUTOKILL_TIME=2 -BUFFER=3", D3DFE_PF_NO_VSYNC, 3, 3},
      {"-FULLSCREEN -AUTOKILL_TIME=2 -BUFFER=1", 0, 0, 0},
  };
  for (const FlipCase& c : cases) {
    startMachine(defaultMachine(1024, 768, 32));
    testApp.flags = c.flags;
    SCOPED_TRACE(c.commandLine);
    EXPECT_EQ(runShell(c.commandLine), 555);
    EXPECT_EQ(countCalls("IDirectDrawSurface7::Flip", "DDFLIP_WAIT"), c.flips);
    EXPECT_EQ(countCalls("IDirectDrawSurface7::Flip", "DDFLIP_NOVSYNC"), c.noVsyncFlips);
    // In full screen vsync comes through the flip itself, so there is no separate wait.
    EXPECT_EQ(pt::dxCallCount("IDirectDraw7::WaitForVerticalBlank"), 0u);
    EXPECT_EQ(pt::dxCallCount("IDirectDrawSurface7::Blt"), 0u);
  }
}

TEST_F(FrameTest, PresentFailuresEndTheProgram) {
  // E_FAIL ends the program. DDERR_SURFACELOST from the same call is treated differently and costs
  // one frame, as LossInsideAFrameDropsOnlyThatFrame shows.
  testApp.onStart = [] { pt::injectDxFailure("IDirectDrawSurface7::Flip", E_FAIL); };
  EXPECT_EQ(runShell("-FULLSCREEN -AUTOKILL"), 0);
  EXPECT_TRUE(logged("Tarvex *ERROR* : Flip() failed in D3DFERender()\n"));
  // A frame counts only after its present has succeeded.
  EXPECT_EQ(shell.frameCount, 0u);

  startMachine(defaultMachine(1024, 768, 32));
  testApp.onStart = [] { pt::injectDxFailure("IDirectDrawSurface7::Blt", E_FAIL); };
  EXPECT_EQ(runShell("-AUTOKILL"), 0);
  EXPECT_TRUE(logged("Tarvex *ERROR* : Blt() failed in D3DFERender()\n"));
  EXPECT_EQ(pt::messageBoxes().back().text, "Rendering has failed\nAborting program");
}

// Surfaces are lost between frames (a message handled by the main loop), as when
// another program takes the display; a loss inside a frame would fail its present.
#define LOSE_SURFACES (WM_USER + 7)

TEST_F(FrameTest, LostSurfacesAreRestoredBeforeTheScene) {
  static bool lostDuringScene;
  testApp.flags = D3DFE_PF_ZBUFFER;
  testApp.onRender = [](LPDIRECT3DDEVICE7) {
    // The message is posted, not sent, so it waits in the queue until this frame is over and the
    // main loop takes it. The third scene is then the first one after the loss.
    if (testApp.renderSceneCalls == 2) PostMessageA(shell.window, LOSE_SURFACES, 0, 0);
    if (testApp.renderSceneCalls == 3) lostDuringScene = shell.frontBuffer->IsLost() == DDERR_SURFACELOST;
  };
  testApp.onWindowMessage = [](HWND, UINT message, WPARAM, LPARAM) {
    if (message == LOSE_SURFACES) pt::loseDxSurfaces();
  };
  // Starts as true so that the test fails if the third scene is never reached and the value never
  // written.
  lostDuringScene = true;
  EXPECT_EQ(runShell("-FULLSCREEN -AUTOKILL_TIME=4"), 555);
  EXPECT_FALSE(lostDuringScene);
  EXPECT_GE(pt::dxCallCount("IDirectDrawSurface7::Restore"), 2u);  // Z-buffer and front buffer
}

TEST_F(FrameTest, FailedRestoreEndsTheProgram) {
  testApp.onRender = [](LPDIRECT3DDEVICE7) {
    if (testApp.renderSceneCalls == 2) PostMessageA(shell.window, LOSE_SURFACES, 0, 0);
  };
  testApp.onWindowMessage = [](HWND, UINT message, WPARAM, LPARAM) {
    if (message != LOSE_SURFACES) return;
    pt::loseDxSurfaces();
    // The failures are set up after the loss, so they hit the restore that opens the next frame.
    pt::injectDxFailure("IDirectDrawSurface7::Restore", E_FAIL, 5);
  };
  EXPECT_EQ(runShell("-FULLSCREEN -AUTOKILL"), 0);
  EXPECT_TRUE(logged("Tarvex *ERROR* : Failed to restore primary surface\n"));
  EXPECT_TRUE(logged("Tarvex *ERROR* : CheckForLostSurfaces() failed in D3DFERender()\n"));
  // The check comes before the scene, so the third scene is never drawn.
  EXPECT_EQ(testApp.renderSceneCalls, 2);
}

TEST_F(FrameTest, LostTexturesAreRestoredAndFailuresNamed) {
  // Holds the two answers of CheckForLostSurfaces(), called directly from inside the first frame
  // and examined after the run.
  static int results[2];
  testApp.onRender = [](LPDIRECT3DDEVICE7) {
    if (testApp.renderSceneCalls != 1) return;
    for (int i = 0; i < 2; ++i) {
      DDSURFACEDESC2 description = {};
      description.dwSize = sizeof(description);
      description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
      description.dwWidth = description.dwHeight = 8;
      description.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY;
      ASSERT_EQ(shell.directDraw->CreateSurface(&description, &textureTable[i], nullptr), DD_OK);
    }
    // The textures are entered in the table by hand, and this count brings both slots within the
    // check's reach.
    shell.textureCount = 2;
    // Only texture 1 is lost, so the error text must name index 1 and texture 0 must not be
    // mentioned.
    ASSERT_TRUE(pt::loseDxSurface(textureTable[1]));
    results[0] = CheckForLostSurfaces();
    ASSERT_TRUE(pt::loseDxSurface(textureTable[1]));
    pt::injectDxFailure("IDirectDrawSurface7::Restore", E_FAIL);
    results[1] = CheckForLostSurfaces();
  };
  // The second frame makes its own check. The run still ends normally, so the texture left
  // unrestored by the failed call didn't stop it.
  EXPECT_EQ(runShell("-AUTOKILL_TIME=1"), 555);
  EXPECT_EQ(results[0], 1);
  EXPECT_EQ(results[1], 0);
  EXPECT_TRUE(logged("Tarvex *ERROR* : Failed to restore texture surface 1\n"));
  EXPECT_FALSE(logged("texture surface 0"));
}

TEST_F(FrameTest, ScheduledCaptureIsTakenOnceAfterItsFrame) {
  static DWORD colourOfFrame5;
  testApp.onRender = [](LPDIRECT3DDEVICE7 device) {
    // Each frame is 20 steps bluer than the one before. The tenth and last reaches 200, which
    // still fits in the blue byte, so one byte tells which frame was captured.
    D3DCOLOR colour = 0xFF000000u | (DWORD)(testApp.renderSceneCalls * 20);
    // Frames are numbered from 0 and scene calls from 1, so frame 5 is the sixth call, with a blue
    // of 120.
    if (testApp.renderSceneCalls == 6) colourOfFrame5 = colour & 0xFFFFFF;
    device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
  };
  std::string pattern = (fs::temp_directory_path() / "shell_frame_XXXXXX").string();
  // mkdtemp replaces the X's in the string itself; from here on pattern is the name of the new
  // directory.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  std::string commandLine = "-AUTOKILL_TIME=9 -CAPTURE=5 -CAPTURE_DIR=" + pattern;
  EXPECT_EQ(runShell(commandLine.c_str()), 555);
  EXPECT_TRUE(fs::exists(pattern + "/Screen00.bmp"));
  EXPECT_FALSE(fs::exists(pattern + "/Screen01.bmp"));
  // The sixth frame (number 5) is in the file: its first pixel's blue byte.
  std::FILE* file = std::fopen((pattern + "/Screen00.bmp").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  unsigned char pixel[3] = {};
  // The pixels of a 24-bit BMP begin after the 14-byte file header and the 40-byte info header.
  // Its rows normally start at the bottom, but the whole frame has one colour, so the first pixel
  // stands for all of it.
  std::fseek(file, 54, SEEK_SET);
  EXPECT_EQ(std::fread(pixel, 1, 3, file), 3u);
  std::fclose(file);
  EXPECT_EQ(pixel[0], colourOfFrame5 & 0xFF);
  fs::remove_all(pattern);
}

// The capture shows the frame on screen: the one F12 takes between frames and the
// scheduled one both hold the frame drawn last, in a window and in full screen
// with one, two and three buffers (after a flip the back buffer holds an older
// page). Each frame clears to its own blue, a multiple of 16 that a 16-bit mode
// keeps exactly.
TEST_F(FrameTest, CaptureHoldsTheFrameOnScreenInEveryBufferingMode) {
  const char* displays[] = {"", "-FULLSCREEN"};
  for (const char* display : displays) {
    for (int buffering = 1; buffering <= 3; ++buffering) {
      startMachine(defaultMachine(1024, 768, 32));
      testApp.onRender = [](LPDIRECT3DDEVICE7 device) {
        // Eight frames are drawn, so the blue runs from 16 to 128 and stays within its byte.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u | (DWORD)(testApp.renderSceneCalls * 16), 1.0f, 0);
        // Taken by the main loop after this frame is presented.
        if (testApp.renderSceneCalls == 3) pt::pressKey(VK_F12);
      };
      std::string pattern = (fs::temp_directory_path() / "shell_frame_XXXXXX").string();
      ASSERT_NE(mkdtemp(pattern.data()), nullptr);
      std::string commandLine = std::string(display) + " -BUFFER=" + std::to_string(buffering) +
                                " -AUTOKILL_TIME=7 -CAPTURE=5 -CAPTURE_DIR=" + pattern;
      SCOPED_TRACE(commandLine);
      EXPECT_EQ(runShell(commandLine.c_str()), 555);
      // Makes sure the run really used the buffering asked for and didn't pass in some other mode.
      EXPECT_EQ(shell.buffering, (DWORD)buffering);
      EXPECT_EQ(shell.fullScreen, *display ? 1 : 0);
      struct {
        const char* file;
        int frameDrawn;
      } captures[] = {{"/Screen00.bmp", 3}, {"/Screen01.bmp", 6}};  // F12, then -CAPTURE=5
      for (const auto& capture : captures) {
        SCOPED_TRACE(capture.file);
        std::FILE* file = std::fopen((pattern + capture.file).c_str(), "rb");
        ASSERT_NE(file, nullptr);
        unsigned char pixel[3] = {};
        std::fseek(file, 54, SEEK_SET);
        EXPECT_EQ(std::fread(pixel, 1, 3, file), 3u);
        std::fclose(file);
        EXPECT_EQ(pixel[0], capture.frameDrawn * 16);
      }
      fs::remove_all(pattern);
    }
  }
}

// Lost between two frames in a window: the window's back buffer is a surface of its
// own and is restored with the rest, whatever the buffering setting.
TEST_F(FrameTest, LostSurfacesInAWindowAreRestoredWithTheBackBuffer) {
  // Written by the third scene, the first after the loss, and set to true again in each pass so
  // that a scene never reached fails the test.
  static bool backLostDuringScene;
  for (int buffering = 1; buffering <= 3; ++buffering) {
    startMachine(defaultMachine(1024, 768, 32));
    testApp.flags = D3DFE_PF_ZBUFFER;
    testApp.onRender = [](LPDIRECT3DDEVICE7) {
      if (testApp.renderSceneCalls == 2) PostMessageA(shell.window, LOSE_SURFACES, 0, 0);
      if (testApp.renderSceneCalls == 3) backLostDuringScene = shell.backBuffer->IsLost() == DDERR_SURFACELOST;
    };
    testApp.onWindowMessage = [](HWND, UINT message, WPARAM, LPARAM) {
      if (message == LOSE_SURFACES) pt::loseDxSurfaces();
    };
    backLostDuringScene = true;
    std::string commandLine = "-AUTOKILL_TIME=4 -BUFFER=" + std::to_string(buffering);
    SCOPED_TRACE(commandLine);
    EXPECT_EQ(runShell(commandLine.c_str()), 555);
    EXPECT_FALSE(backLostDuringScene);
    // All five frames are drawn: the loss falls between two of them and the restore happens before
    // the next scene, so none is dropped.
    EXPECT_EQ(testApp.renderSceneCalls, 5);
    EXPECT_FALSE(logged("ERROR"));
    EXPECT_TRUE(pt::messageBoxes().empty());
  }
}

TEST_F(FrameTest, FailedBackBufferRestoreEndsTheProgram) {
  testApp.onRender = [](LPDIRECT3DDEVICE7) {
    if (testApp.renderSceneCalls == 2) PostMessageA(shell.window, LOSE_SURFACES, 0, 0);
  };
  testApp.onWindowMessage = [](HWND, UINT message, WPARAM, LPARAM) {
    if (message != LOSE_SURFACES) return;
    // Only the back buffer is lost, so the one injected failure falls on its restore and the error
    // names it rather than the primary surface.
    ASSERT_TRUE(pt::loseDxSurface(shell.backBuffer));
    pt::injectDxFailure("IDirectDrawSurface7::Restore", E_FAIL);
  };
  EXPECT_EQ(runShell("-AUTOKILL"), 0);
  EXPECT_TRUE(logged("Tarvex *ERROR* : Failed to restore back buffer surface\n"));
  EXPECT_TRUE(logged("Tarvex *ERROR* : CheckForLostSurfaces() failed in D3DFERender()\n"));
  // The failed check stops the third frame before its scene, as with the primary surface.
  EXPECT_EQ(testApp.renderSceneCalls, 2);
}

// Lost inside a frame, between BeginScene and the present: the present answers
// DDERR_SURFACELOST, that frame is neither shown nor counted, and the next frame
// restores the surfaces and goes on.
TEST_F(FrameTest, LossInsideAFrameDropsOnlyThatFrame) {
  // Covers both ways of presenting, the copy in a window and the flip in full screen, each with
  // the default buffering and with three buffers.
  const char* commandLines[] = {"-AUTOKILL_TIME=4", "-AUTOKILL_TIME=4 -BUFFER=3", "-FULLSCREEN -AUTOKILL_TIME=4",
                                "-FULLSCREEN -BUFFER=3 -AUTOKILL_TIME=4"};
  for (const char* commandLine : commandLines) {
    startMachine(defaultMachine(1024, 768, 32));
    testApp.onRender = [](LPDIRECT3DDEVICE7 device) {
      if (testApp.renderSceneCalls != 3) return;
      // The callback opens a scene of its own so that the surfaces disappear between BeginScene
      // and EndScene. The check at the start of this frame has already passed, so only the present
      // can notice the loss.
      ASSERT_EQ(device->BeginScene(), D3D_OK);
      pt::loseDxSurfaces();
      device->EndScene();
    };
    SCOPED_TRACE(commandLine);
    EXPECT_EQ(runShell(commandLine), 555);
    EXPECT_TRUE(logged("Tarvex *WARNING* : Surface lost while presenting in D3DFERender()\n"));
    EXPECT_FALSE(logged("ERROR"));
    EXPECT_EQ(testApp.renderSceneCalls, 6);  // five counted frames and the dropped one
    // The automatic stop goes by presented frames, so the dropped one is made up for by a sixth
    // scene.
    EXPECT_EQ(shell.frameCount, 5u);
  }
}

// Another program changes the display mode under the full-screen display: the
// primary cannot be restored in a mode that is gone, so everything is set up again
// (the program's own mode with it) and the program goes on.
TEST_F(FrameTest, ModeChangeUnderFullScreenSetsEverythingUpAgain) {
  // The screen size is read while the program runs, inside the fourth scene, because after the end
  // it would no longer show the program's own mode.
  static int screenWidth, screenHeight;
  testApp.onRender = [](LPDIRECT3DDEVICE7) {
    if (testApp.renderSceneCalls == 2) PostMessageA(shell.window, LOSE_SURFACES, 0, 0);
    if (testApp.renderSceneCalls != 4) return;
    screenWidth = GetSystemMetrics(SM_CXSCREEN);
    screenHeight = GetSystemMetrics(SM_CYSCREEN);
  };
  testApp.onWindowMessage = [](HWND, UINT message, WPARAM, LPARAM) {
    // The message that loses surfaces elsewhere changes the desktop here. It is posted in scene 2
    // and handled before scene 3, so the new set-up is finished by the time scene 4 measures the
    // screen.
    if (message == LOSE_SURFACES) pt::changeDesktop(800, 600, 16);
  };
  EXPECT_EQ(runShell("-FULLSCREEN -AUTOKILL_TIME=4"), 555);
  EXPECT_TRUE(logged("Tarvex : Display mode has changed, recreating D3D\n"));
  // One call for the start and one for the second set-up. A plain restore wouldn't add a second
  // call.
  EXPECT_EQ(testApp.count("InitView"), 2);
  EXPECT_EQ(testApp.renderSceneCalls, 5);
  EXPECT_FALSE(logged("ERROR"));
  EXPECT_TRUE(pt::messageBoxes().empty());
  const DisplayModeRecord* mode = &modes[shell.modeIndex][shell.driverIndex];
  EXPECT_EQ(screenWidth, (int)mode->width);  // the program's mode again while it runs
  EXPECT_EQ(screenHeight, (int)mode->height);
}

// Only a set-up that then fails ends the program, with the set-up's own texts and
// the render failure's.
TEST_F(FrameTest, FailedSetUpAfterAModeChangeEndsTheProgram) {
  testApp.onRender = [](LPDIRECT3DDEVICE7) {
    if (testApp.renderSceneCalls == 2) PostMessageA(shell.window, LOSE_SURFACES, 0, 0);
  };
  testApp.onWindowMessage = [](HWND, UINT message, WPARAM, LPARAM) {
    if (message != LOSE_SURFACES) return;
    pt::changeDesktop(800, 600, 16);
    // Injected only now, so the first set-up has long succeeded and the failure hits the one that
    // follows the mode change.
    pt::injectDxFailure("IDirectDraw7::SetDisplayMode", E_FAIL);
  };
  EXPECT_EQ(runShell("-FULLSCREEN -AUTOKILL_TIME=4"), 0);
  EXPECT_TRUE(logged("Tarvex *ERROR* : SetDisplayMode() failed\n"));
  EXPECT_TRUE(logged("Tarvex : D3DFERender() has failed! Aborting program\n"));
  // Stops the test here if no box was shown, since taking the last element of an empty list is
  // undefined.
  ASSERT_FALSE(pt::messageBoxes().empty());
  EXPECT_EQ(pt::messageBoxes().back().text, "Rendering has failed\nAborting program");
  EXPECT_EQ(testApp.renderSceneCalls, 2);
}

TEST_F(FrameTest, TimerGivesHalfTheFramesOfTwoSeconds) {
  D3DFESetDefaults();
  shell.ready = 1;
  shell.suspended = 0;
  // The count covers two seconds, so the rate is half of it in whole numbers: 61 frames give 30.
  // The tick then starts a new count from zero.
  shell.framesSinceTick = 61;
  D3DFEFrameRateTimer(nullptr, WM_TIMER, 99, 0);
  EXPECT_EQ(shell.framesPerSecond, 30u);
  EXPECT_EQ(shell.framesSinceTick, 0u);

  shell.framesSinceTick = 40;
  // While minimized the rate is 0 and not the 20 that 40 frames would give. The count is still
  // cleared, so old frames don't leak into the first tick after the window returns.
  shell.minimized = 1;
  D3DFEFrameRateTimer(nullptr, WM_TIMER, 99, 0);
  EXPECT_EQ(shell.framesPerSecond, 0u);
  EXPECT_EQ(shell.framesSinceTick, 0u);
}

TEST_F(FrameTest, InstantRateUsesTheLow32BitsOfTheCounter) {
  D3DFESetDefaults();
  // At 1000 ticks a second the rate is 1000 divided by the ticks since the previous call, which
  // makes the expected figures easy to follow.
  pt::setPerformanceFrequency(1000);
  pt::setPerformanceCounter(0xFFFFFFF0ll);
  EXPECT_EQ(D3DFEInstantFrameRate(), 1000u);  // no change since the first reading: divided by 1
  pt::setPerformanceCounter(0xFFFFFFF0ll + 10);
  EXPECT_EQ(D3DFEInstantFrameRate(), 100u);
  // The previous reading was 0xFFFFFFFA. The low 32 bits are now 0x10, and unsigned subtraction
  // gives 0x16, or 22 ticks, so the rate is 1000 / 22 = 45.
  pt::setPerformanceCounter(0x100000000ll + 0x10);  // the low 32 bits wrap
  EXPECT_EQ(D3DFEInstantFrameRate(), 1000u / 0x16);
  // The counter hasn't moved since the last call, so the divisor is 1 again and not 0.
  EXPECT_EQ(D3DFEInstantFrameRate(), 1000u);
}

TEST_F(FrameTest, InstantRateWithoutACounterIsZero) {
  D3DFESetDefaults();
  // A frequency of zero stands for a machine without the counter; the rate is then 0, with a
  // warning in the log.
  pt::setPerformanceFrequency(0);
  EXPECT_EQ(D3DFEInstantFrameRate(), 0u);
  EXPECT_TRUE(logged("Tarvex *WARNING* : High resolution performance counter not supported.\n"));
}

TEST_F(FrameTest, PauseDisplayPaintsTheBannerOnlyForWindowlessDrivers) {
  static uint32_t withoutBanner, withBanner;
  static int whitePixels;
  static uint64_t gdiFlips;
  testApp.onRender = [](LPDIRECT3DDEVICE7 device) {
    if (testApp.renderSceneCalls != 1) return;
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF3366CC, 1.0f, 0);
    // Flips by hand so that the cleared frame is on screen before the pause, in the middle of the
    // first scene.
    shell.frontBuffer->Flip(nullptr, DDFLIP_WAIT);
    POINT origin = {0, 0};
    ClientToScreen(shell.window, &origin);
    D3DFEPauseDisplay();
    // Read after the first pause only, so the second call doesn't enter into the count.
    gdiFlips = pt::dxCallCount("IDirectDraw7::FlipToGDISurface");
    withoutBanner = pt::screenPixel(origin.x + 5, origin.y + 5);
    // The flag is turned off just for the second pause, to make the driver look like one that
    // can't show a window, and put back so that the rest of the run is unaffected.
    drivers[0].canRenderWindowed = 0;
    D3DFEPauseDisplay();
    drivers[0].canRenderWindowed = 1;
    withBanner = pt::screenPixel(origin.x + 5, origin.y + 5);
    whitePixels = 0;
    // The scanned block, 140 by 80 pixels, is centred on (320, 240), the middle of a 640x480
    // screen. Each comparison adds 1 for a white pixel.
    for (int y = 200; y < 280; ++y)
      for (int x = 250; x < 390; ++x) whitePixels += pt::screenPixel(x, y) == 0xFFFFFF;
  };
  EXPECT_EQ(runShell("-FULLSCREEN -AUTOKILL_TIME=1"), 555);
  EXPECT_EQ(gdiFlips, 1u);
  EXPECT_NE(withoutBanner, 0u);
  EXPECT_EQ(withBanner, 0u);  // black, with "Paused" in white in the middle
  EXPECT_GT(whitePixels, 0);
}

}  // namespace
