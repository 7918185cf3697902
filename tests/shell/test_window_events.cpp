// What happens to the shell's window while it runs: minimising and restoring,
// dragging its edges (limits and video-memory cuts), moving, activation, desktop
// changes (unusable depths, another program holding the display), system commands,
// menus opened in full screen, painting while suspended, and the quit code.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "test_window_script.h"

namespace {

namespace pt = platform::testing;

class WindowEventTest : public ShellTest {
 protected:
  int run(std::vector<std::function<void()>> steps, const char* commandLine = "") {
    script::arm(std::move(steps));
    return runShell(commandLine);
  }
  static int setUps() { return testApp.count("InitView"); }
  static RECT clientOnScreen() {
    RECT r;
    GetClientRect(shell.window, &r);
    POINT origin = {0, 0};
    ClientToScreen(shell.window, &origin);
    return {origin.x, origin.y, origin.x + r.right, origin.y + r.bottom};
  }
};

// ---------------------------------------------------------------------------
// Minimise and restore
// ---------------------------------------------------------------------------

// A window with nothing changed simply resumes; full screen always rebuilds.
TEST_F(WindowEventTest, RestoreRebuildsOnlyWhenItMust) {
  for (const char* commandLine : {"", "-FULLSCREEN"}) {
    SCOPED_TRACE(commandLine);
    startMachine(platform::defaultMachine(1024, 768, 32));
    bool full = *commandLine != '\0';
    int framesWhileMinimised = -1, setUpsBefore = 0;
    run({[&]() {
           setUpsBefore = setUps();
           pt::minimizeWindow(shell.window);
           script::continueNow();
         },
         [&]() {
           EXPECT_EQ(shell.minimized, 1);
           EXPECT_TRUE(IsIconic(shell.window));
           framesWhileMinimised = testApp.renderSceneCalls;
           pt::pumpMessages();  // a pass of the loop with nothing to render
           EXPECT_EQ(testApp.renderSceneCalls, framesWhileMinimised);
           pt::restoreWindow(shell.window);
         },
         [&]() {
           EXPECT_EQ(shell.minimized, 0);
           EXPECT_EQ(shell.ready, 1);
           EXPECT_EQ(setUps(), setUpsBefore + (full ? 1 : 0));
         }},
        commandLine);
    EXPECT_EQ(script::stepsRun(), 3u);
  }
}

// With nothing to render (minimised, inactive, or waiting for a usable depth after
// the depth box was declined) the main loop waits for its next message instead of
// polling. The manual clock moves only when the loop waits, up to the next timer:
// a polling loop would never reach the user's return below. The frame-rate timer
// goes on ticking meanwhile (and finds nothing rendered); once the state ends the
// next frame is rendered at once.
TEST_F(WindowEventTest, IdleLoopSleepsUntilItsNextMessage) {
  struct IdleCase {
    const char* what;
    void (*enter)();
    void (*leave)();
  };
  static const IdleCase cases[] = {
      {"minimised", [] { pt::minimizeWindow(shell.window); }, [] { pt::restoreWindow(shell.window); }},
      {"inactive", [] { pt::setApplicationActive(false); }, [] { pt::setApplicationActive(true); }},
      {"waiting for a usable depth",
       [] {
         pt::queueMessageBoxAnswer(IDCANCEL);
         pt::changeDesktop(1024, 768, 8);
       },
       [] { pt::changeDesktop(1024, 768, 32); }},
  };
  static const IdleCase* current;
  static DWORD returnedAt;
  static DWORD rateWhileIdle;
  for (const IdleCase& c : cases) {
    SCOPED_TRACE(c.what);
    startMachine(platform::defaultMachine(1024, 768, 32));
    current = &c;
    returnedAt = 0;
    rateWhileIdle = ~0u;
    DWORD idleAt = 0, firstFrameAt = 0;
    int framesBefore = 0, framesAfter = 0;
    run({[&]() {
           c.enter();
           idleAt = GetTickCount();
           framesBefore = testApp.renderSceneCalls;
           // The user comes back five seconds later.
           SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR id, DWORD) {
             KillTimer(nullptr, id);
             returnedAt = GetTickCount();
             rateWhileIdle = shell.framesPerSecond;
             current->leave();
           });
         },
         [&]() {
           firstFrameAt = GetTickCount();
           framesAfter = testApp.renderSceneCalls;
         }});
    EXPECT_EQ(script::stepsRun(), 2u);
    EXPECT_EQ(returnedAt - idleAt, 5000u);
    EXPECT_EQ(firstFrameAt, returnedAt);
    EXPECT_EQ(framesAfter, framesBefore + 1);  // nothing rendered meanwhile
    EXPECT_EQ(rateWhileIdle, 0u);              // timer 99 ticked and found nothing rendered
  }
}

// ---------------------------------------------------------------------------
// Sizing
// ---------------------------------------------------------------------------

struct DragCase {
  const char* what;
  DWORD flags;
  int singlePool;
  DWORD freeVideo, freeZ;  // 0: leave the driver's figure
  int dragWidth, dragHeight;
  DWORD width, height;  // the client size reached
};

TEST_F(WindowEventTest, DraggedEdgesStopAtTheLimitsAndTheVideoMemory) {
  const DragCase cases[] = {
      {"lower limit", 0, -1, 0, 0, 100, 60, 128, 128},
      {"upper limit: the screen and 1024 x 768", 0, -1, 0, 0, 3000, 2000, 1024, 768},
      {"inside the limits", 0, -1, 0, 0, 801, 333, 801, 333},
      // 32 bits x 700 x 1000 needs 2800000 bytes: the longer side is cut.
      {"one pool, no Z", 0, 1, 2000000, 0, 1000, 700, 714, 700},
      {"one pool, taller than wide", 0, 1, 1000000, 0, 600, 900, 600, 416},
      // With a 16-bit Z-buffer: 48 bits a pixel.
      {"one pool with Z", D3DFE_PF_ZBUFFER, 1, 2000000, 0, 1000, 700, 476, 700},
      // The Z pool cuts with 16 bits alone; the surface then fits.
      {"separate pools with Z", D3DFE_PF_ZBUFFER, 0, 10000000, 500000, 1000, 700, 357, 700},
      {"a cut below the limit is raised to it", 0, 1, 100000, 0, 1000, 700, 128, 700},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.what);
    startMachine(platform::defaultMachine(1024, 768, 32));
    testApp.flags = c.flags;
    RECT client{};
    DWORD stateWidth = 0, stateHeight = 0;
    int setUpsBefore = 0;
    run({[&]() {
           DriverRecord& d = drivers[0];
           if (c.singlePool >= 0) d.singleMemoryPool = c.singlePool;
           if (c.freeVideo) d.freeVideoMemory = c.freeVideo;
           if (c.freeZ) d.freeZBufferMemory = c.freeZ;
           setUpsBefore = setUps();
           EXPECT_TRUE(pt::resizeWindow(shell.window, c.dragWidth, c.dragHeight));
         },
         [&]() {
           GetClientRect(shell.window, &client);
           stateWidth = shell.windowWidth;
           stateHeight = shell.windowHeight;
           EXPECT_EQ(setUps(), setUpsBefore + 1);
           EXPECT_EQ(testApp.initViewWidth, stateWidth);
           EXPECT_EQ(testApp.initViewHeight, stateHeight);
           RECT outer;
           GetWindowRect(shell.window, &outer);
           EXPECT_EQ(shell.windowOuterWidth, outer.right - outer.left);
         }});
    EXPECT_EQ((DWORD)client.right, c.width);
    EXPECT_EQ((DWORD)client.bottom, c.height);
    EXPECT_EQ(stateWidth, c.width);
    EXPECT_EQ(stateHeight, c.height);
  }
}

// A proposal narrower or lower than the window's frame, or inverted, is the smallest
// window, not the largest.
TEST_F(WindowEventTest, ProposalSmallerThanTheFrameGivesTheSmallestWindow) {
  std::vector<RECT> proposals = {{200, 100, 202, 101}, {200, 100, 150, 40}};
  RECT expected{};
  run({[&]() {
    for (RECT& r : proposals) D3DFEHandleWM_SIZING(&r);
    expected = {200, 100, 200 + (LONG)shell.frameWidth + 128, 100 + (LONG)shell.frameHeight + 128};
  }});
  for (const RECT& r : proposals) {
    EXPECT_EQ(r.left, expected.left);
    EXPECT_EQ(r.top, expected.top);
    EXPECT_EQ(r.right, expected.right);
    EXPECT_EQ(r.bottom, expected.bottom);
  }
}

// A fixed-size window, and any window in full screen, keeps its rectangle.
TEST_F(WindowEventTest, FixedWindowsAndFullScreenCannotBeSizedOrMoved) {
  struct Case {
    DWORD flags;
    const char* commandLine;
  };
  for (const Case& c : {Case{D3DFE_PF_FIXED_WINDOW, ""}, Case{0, "-FULLSCREEN"}}) {
    SCOPED_TRACE(c.commandLine);
    startMachine(platform::defaultMachine(1024, 768, 32));
    testApp.flags = c.flags;
    RECT before{}, afterSize{}, afterMove{};
    run({[&]() {
           GetWindowRect(shell.window, &before);
           pt::resizeWindow(shell.window, 300, 200);
         },
         [&]() {
           GetWindowRect(shell.window, &afterSize);
           pt::moveWindow(shell.window, before.left + 40, before.top + 30);
         },
         [&]() { GetWindowRect(shell.window, &afterMove); }},
        c.commandLine);
    EXPECT_EQ(afterSize.right - afterSize.left, before.right - before.left);
    EXPECT_EQ(afterSize.bottom - afterSize.top, before.bottom - before.top);
    bool full = *c.commandLine != '\0';
    EXPECT_EQ(afterMove.left, full ? before.left : before.left + 40);
    EXPECT_EQ(setUps(), 1);
  }
}

TEST_F(WindowEventTest, MovingTheWindowIsRemembered) {
  LONG x = 0, y = 0;
  run({[&]() { pt::moveWindow(shell.window, 50, 60); },
       [&]() {
         x = shell.windowX;
         y = shell.windowY;
       }});
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);
  EXPECT_EQ(setUps(), 1);
}

// ---------------------------------------------------------------------------
// Activation and system commands
// ---------------------------------------------------------------------------

TEST_F(WindowEventTest, DeactivationSuspendsRenderingUntilReactivated) {
  int frames = 0;
  run({[&]() {
         pt::setApplicationActive(false);
         EXPECT_EQ(shell.suspended, 1);
         frames = testApp.renderSceneCalls;
         pt::pumpMessages();
         EXPECT_EQ(testApp.renderSceneCalls, frames);
         pt::setApplicationActive(true);
         EXPECT_EQ(shell.suspended, 0);
       },
       [&]() { EXPECT_GT(testApp.renderSceneCalls, frames); }});
  EXPECT_EQ(script::stepsRun(), 2u);
  EXPECT_EQ(setUps(), 1);
}

TEST_F(WindowEventTest, ScreenSaverAndMonitorPowerAreSwallowed) {
  LRESULT screenSave = -1, monitorPower = -1;
  int frames = 0;
  run({[&]() {
         screenSave = SendMessageA(shell.window, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
         monitorPower = SendMessageA(shell.window, WM_SYSCOMMAND, SC_MONITORPOWER | 0x3, 2);
         frames = testApp.renderSceneCalls;
       },
       [&]() { EXPECT_GT(testApp.renderSceneCalls, frames); }});
  EXPECT_EQ(screenSave, 0);
  EXPECT_EQ(monitorPower, 0);
  EXPECT_EQ(script::stepsRun(), 2u);
}

TEST_F(WindowEventTest, ExitCodes) {
  struct Case {
    const char* commandLine;
    std::function<void()> step;
    int code;
  };
  const Case cases[] = {
      {"-AUTOKILL_TIME=3", []() {}, 555},
      {"", []() { pt::closeWindow(shell.window); }, 0},
      {"-AUTOKILL", []() { pt::pressKey(VK_ESCAPE); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    startMachine(platform::defaultMachine(1024, 768, 32));
    // The auto-kill case keeps posting steps until it ends the run.
    std::vector<std::function<void()>> steps(c.code == 555 ? 50 : 1, c.step);
    EXPECT_EQ(run(steps, c.commandLine), c.code);
    EXPECT_EQ(testApp.count("AppEnd"), 1);
  }
}

// ---------------------------------------------------------------------------
// Desktop changes
// ---------------------------------------------------------------------------

// An 8-bit desktop in a window: the box at once; Cancel leaves the program
// suspended (activation does not wake it) until a usable depth comes back.
TEST_F(WindowEventTest, UnusableDesktopDepthSuspendsUntilAUsableOne) {
  int frames = 0;
  run({[&]() {
         pt::queueMessageBoxAnswer(IDCANCEL);
         pt::changeDesktop(1024, 768, 8);
         EXPECT_EQ(shell.suspended, 1);
         EXPECT_EQ(shell.ready, 0);
         EXPECT_EQ(shell.desktopDepth, 8u);
         frames = testApp.renderSceneCalls;
         pt::setApplicationActive(false);
         pt::setApplicationActive(true);
         pt::pumpMessages();
         EXPECT_EQ(testApp.renderSceneCalls, frames);
         EXPECT_EQ(shell.suspended, 1);
         pt::changeDesktop(800, 600, 16);
       },
       [&]() {
         EXPECT_EQ(shell.ready, 1);
         EXPECT_EQ(shell.displayChanged, 0);
         EXPECT_EQ(shell.desktopDepth, 16u);
         EXPECT_EQ(shell.screenWidth, 800u);
         EXPECT_EQ(shell.screenHeight, 600u);
       }});
  ASSERT_NE(lastBox(), nullptr);
  EXPECT_EQ(lastBox()->text, "This color depth (8 bpp) is not supported by any 3D device. Exiting program.\n");
  EXPECT_EQ(lastBox()->flags, (UINT)(MB_OKCANCEL | MB_ICONERROR));
  EXPECT_TRUE(logged("Tarvex : GDI Resolution has changed, recreating D3D\n"));
  EXPECT_EQ(setUps(), 2);
  EXPECT_EQ(script::stepsRun(), 2u);
}

// Declined, the program waits for a usable depth and its window says so: a line of
// text, centred, wider than the "Loading" placeholder.
TEST_F(WindowEventTest, DeclinedDepthBoxLeavesAPausedLineInTheWindow) {
  RECT text = {0, 0, 0, 0};
  RECT client = {0, 0, 0, 0};
  SIZE expected = {0, 0};
  run({[&]() {
         pt::queueMessageBoxAnswer(IDCANCEL);
         pt::changeDesktop(1024, 768, 8);
         pt::pumpMessages();  // the paint after the box
         client = clientOnScreen();
         text = {client.right, client.bottom, client.left - 1, client.top - 1};
         for (int y = client.top; y < client.bottom; ++y)
           for (int x = client.left; x < client.right; ++x) {
             if (pt::screenPixel(x, y) == 0) continue;
             text = {std::min(text.left, (LONG)x), std::min(text.top, (LONG)y), std::max(text.right, (LONG)x),
                     std::max(text.bottom, (LONG)y)};
           }
         HDC dc = GetDC(shell.window);
         const char* paused = "Paused: colour depth below 16 bpp";
         GetTextExtentPoint32A(dc, paused, (int)strlen(paused), &expected);
         ReleaseDC(shell.window, dc);
         pt::changeDesktop(1024, 768, 32);
       },
       [&]() {}});
  EXPECT_EQ(script::stepsRun(), 2u);
  ASSERT_GT(expected.cx, 0);
  int width = text.right - text.left + 1;
  EXPECT_LE(width, expected.cx);
  EXPECT_GT(width, expected.cx - 24);  // all but the last cell's spacing
  int centre = (text.left + text.right) / 2 - client.left;
  EXPECT_NEAR(centre, (client.right - client.left) / 2, 12);
  EXPECT_EQ(setUps(), 2);  // and the usable depth set it up again
}

// While it waits for a usable depth the program has nothing set up: what the user
// does to the window meanwhile (a restore and a command are refused by the depth
// check, a resize is only noted) neither renders nor sets up nor ends it. The
// usable depth then sets it up once, at the window's current size.
TEST_F(WindowEventTest, WaitingForADepthOutlastsRestoreResizeAndCommands) {
  struct Case {
    const char* what;
    void (*act)();
  } cases[] = {
      {"minimise and restore",
       [] {
         pt::minimizeWindow(shell.window);
         pt::restoreWindow(shell.window);
       }},
      {"resize", [] { pt::resizeWindow(shell.window, 500, 400); }},
      {"Z-buffer key", [] { pt::pressKey(VK_F5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startMachine(platform::defaultMachine(1024, 768, 32));
    int frames = 0, setUpsBefore = 0;
    RECT client = {0, 0, 0, 0};
    int code = run({[&]() {
                      pt::queueMessageBoxAnswer(IDCANCEL);
                      pt::changeDesktop(1024, 768, 8);
                      frames = testApp.renderSceneCalls;
                      setUpsBefore = setUps();
                      c.act();
                      pt::pumpMessages();
                      EXPECT_EQ(shell.ready, 0);
                      EXPECT_EQ(shell.suspended, 1);
                      EXPECT_EQ(testApp.renderSceneCalls, frames);
                      EXPECT_EQ(setUps(), setUpsBefore);
                      pt::changeDesktop(1024, 768, 32);
                    },
                    [&]() { GetClientRect(shell.window, &client); }});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(script::stepsRun(), 2u);
    EXPECT_EQ(setUps(), setUpsBefore + 1);
    EXPECT_EQ(shell.windowWidth, (DWORD)client.right);
    EXPECT_EQ(shell.windowHeight, (DWORD)client.bottom);
    EXPECT_FALSE(logged("Rendering has failed"));
    EXPECT_FALSE(logged("ERROR"));
  }
}

TEST_F(WindowEventTest, UnusableDesktopDepthAnsweredOkEndsTheProgram) {
  EXPECT_EQ(run({[&]() {
                   pt::queueMessageBoxAnswer(IDOK);
                   pt::changeDesktop(1024, 768, 8);
                 },
                 [&]() { ADD_FAILURE() << "still running"; }}),
            0);
  EXPECT_EQ(testApp.count("FreeView"), 1);
}

// Minimised: in a window the depth box comes at once; in full screen the change is
// only noted, and the restore rebuilds.
TEST_F(WindowEventTest, DesktopChangesWhileMinimised) {
  for (const char* commandLine : {"", "-FULLSCREEN"}) {
    SCOPED_TRACE(commandLine);
    startMachine(platform::defaultMachine(1024, 768, 32));
    bool full = *commandLine != '\0';
    size_t boxes = 99;
    run({[&]() {
           pt::minimizeWindow(shell.window);
           script::continueNow();
         },
         [&]() {
           pt::queueMessageBoxAnswer(IDCANCEL);
           pt::changeDesktop(1024, 768, 8);
           boxes = pt::messageBoxes().size();
           EXPECT_EQ(shell.displayChanged, 1);
           EXPECT_EQ(shell.desktopDepth, 8u);
           pt::changeDesktop(1024, 768, 32);
           pt::restoreWindow(shell.window);
         },
         [&]() {
           EXPECT_EQ(shell.ready, 1);
           EXPECT_EQ(shell.displayChanged, 0);
         }},
        commandLine);
    EXPECT_EQ(boxes, full ? 0u : 1u);
    EXPECT_EQ(script::stepsRun(), 3u);
    EXPECT_EQ(setUps(), 2);
  }
}

// While another program holds the display, the shell waits in steps of 2000 ms.
TEST_F(WindowEventTest, DesktopChangeWaitsForTheCooperativeLevel) {
  run({[&]() {
    EXPECT_TRUE(pt::injectDxFailure("IDirectDraw7::TestCooperativeLevel", DDERR_EXCLUSIVEMODEALREADYSET, 2));
    pt::changeDesktop(1024, 768, 16);
  }});
  auto lines = pt::debugLines();
  int waits = 0;
  size_t recreate = 0;
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i] == "Tarvex : Waiting for cooperative level") waits++;
    if (lines[i] == "Tarvex : GDI Resolution has changed, recreating D3D") recreate = i;
  }
  EXPECT_EQ(waits, 2);
  EXPECT_GT(recreate, 0u);
  EXPECT_EQ(setUps(), 2);
}

// ---------------------------------------------------------------------------
// Menus in full screen
// ---------------------------------------------------------------------------

TEST_F(WindowEventTest, MenusInFullScreenShowTheDesktopAndTheCursor) {
  int countDuring = -99, countAfter = -99;
  int pendingAfter = -1;
  run({[&]() {
         countDuring = pt::cursorDisplayCount();
         EXPECT_LT(countDuring, 0);  // hidden in full screen
         EXPECT_TRUE(pt::pickMenuItem(shell.window, D3DFECMD_CLEAR));
         countAfter = pt::cursorDisplayCount();
         pendingAfter = shell.clipCursorPending;
       }},
      "-FULLSCREEN");
  EXPECT_EQ(countAfter, countDuring);  // shown while the menu was open, hidden again
  EXPECT_EQ(pendingAfter, 1);
  EXPECT_GE(pt::dxCallCount("IDirectDraw7::FlipToGDISurface"), 1u);
}

// A driver that cannot render in a window, single buffered, gives the display back
// to the desktop while its menu is open.
TEST_F(WindowEventTest, MenusOnAFullScreenOnlyDriverDropTheExclusiveMode) {
  for (bool failing : {false, true}) {
    SCOPED_TRACE(failing);
    platform::MachineSpec m;
    std::string error;
    ASSERT_TRUE(platform::machinePreset("two-drivers", m, error)) << error;
    startMachine(m);
    std::vector<std::string> levels;
    run({[&]() {
          pt::clearDxCallLog();
          if (failing) pt::injectDxFailure("IDirectDraw7::SetCooperativeLevel", DDERR_GENERIC, 2);
          EXPECT_TRUE(pt::pickMenuItem(shell.window, D3DFECMD_CLEAR));
          for (const auto& call : pt::dxCalls("IDirectDraw7::SetCooperativeLevel")) levels.push_back(call.args);
        }},
        "-SECONDARY -FULLSCREEN -BUFFER=1");
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_NE(levels[0].find("DDSCL_NORMAL"), std::string::npos) << levels[0];
    EXPECT_NE(levels[1].find("DDSCL_EXCLUSIVE"), std::string::npos) << levels[1];
    EXPECT_EQ(logged("Tarvex *WARNING* : SetCooperativeLevel() failed in D3DFEWindowProc()\n"), failing);
  }
}

// ---------------------------------------------------------------------------
// Painting while suspended
// ---------------------------------------------------------------------------

// During a set-up nothing can be copied: the paused message, white on black.
TEST_F(WindowEventTest, PaintDuringSetUpShowsThePausedMessage) {
  static int whitePixels, otherPixels;
  whitePixels = otherPixels = 0;
  testApp.onStart = []() { D3DFESetProgram("_DefaultPausedMessage", nullptr, nullptr, nullptr, (DWORD_PTR) "WAIT"); };
  testApp.onInitView = []() {
    InvalidateRect(shell.window, nullptr, FALSE);
    UpdateWindow(shell.window);
    RECT r;
    GetClientRect(shell.window, &r);
    POINT o = {0, 0};
    ClientToScreen(shell.window, &o);
    for (int y = 0; y < r.bottom; y++)
      for (int x = 0; x < r.right; x++) {
        uint32_t p = pt::screenPixel(o.x + x, o.y + y);
        if (p == 0xFFFFFF) {
          whitePixels++;
          // The text sits in the middle of the client area.
          if (x < r.right / 4 || x > 3 * r.right / 4 || y < r.bottom / 4 || y > 3 * r.bottom / 4) otherPixels++;
        } else if (p != 0) {
          otherPixels++;
        }
      }
  };
  run({});
  EXPECT_GT(whitePixels, 0);
  EXPECT_EQ(otherPixels, 0);
}

// Inactive but set up: the last frame is copied into the window again. A lost back
// buffer gives the paused message instead; a failed copy is reported.
TEST_F(WindowEventTest, PaintWhileInactiveCopiesTheLastFrame) {
  struct Case {
    const char* what;
    bool loseBackBuffer;
    HRESULT bltFailure;
    uint32_t centre;  // the client area's centre-left pixel afterwards
    const char* line;
  };
  const Case cases[] = {
      {"copy", false, DD_OK, 0x00FF00, nullptr},
      {"lost back buffer", true, DD_OK, 0x000000, nullptr},
      {"primary lost", false, DDERR_SURFACELOST, 0x123456, nullptr},
      {"copy fails", false, DDERR_GENERIC, 0x123456, "Tarvex *WARNING* : Blt() failed during painting operation.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startMachine(platform::defaultMachine(1024, 768, 32));
    uint32_t pixel = 1;
    run({[&]() {
      pt::setApplicationActive(false);
      RECT client = clientOnScreen();
      // The window shows an old picture; the back buffer holds green.
      DDBLTFX fx{};
      fx.dwSize = sizeof(fx);
      fx.dwFillColor = 0x123456;
      shell.frontBuffer->Blt(&client, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
      fx.dwFillColor = 0x00FF00;
      shell.backBuffer->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
      if (c.loseBackBuffer) pt::loseDxSurface(shell.backBuffer);
      if (c.bltFailure != DD_OK) pt::injectDxFailure("IDirectDrawSurface7::Blt", c.bltFailure);
      uint64_t restores = pt::dxCallCount("IDirectDrawSurface7::Restore");
      InvalidateRect(shell.window, nullptr, FALSE);
      UpdateWindow(shell.window);
      pixel = pt::screenPixel(client.left + 2, (client.top + client.bottom) / 2);
      if (c.loseBackBuffer) shell.backBuffer->Restore();  // the frame does not restore it
      if (c.bltFailure == DDERR_SURFACELOST) {
        EXPECT_EQ(pt::dxCallCount("IDirectDrawSurface7::Restore"), restores + 1);
      }
      pt::setApplicationActive(true);
    }});
    EXPECT_EQ(pixel, c.centre);
    if (c.line) {
      EXPECT_TRUE(logged(c.line));
    }
  }
}

}  // namespace
