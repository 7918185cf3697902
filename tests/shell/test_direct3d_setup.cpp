// Direct3D set-up and release, through the real entry: the objects of each
// configuration, where the Z-buffer lives, every failure's line and box, and a
// release that is harmless the second time.
#include <string>

#include "test_app.h"
#include "texture_load.h"

namespace {

using platform::MachineSpec;
using platform::defaultMachine;
namespace pt = platform::testing;

// What a frame saw of the set-up.
struct SeenSetup {
  // Tells a run that never reached RenderScene from one whose set-up really had none of the
  // objects below.
  bool seen = false;
  bool backBuffer = false;
  bool clipper = false;
  bool zBufferInVideoMemory = false;
  bool zBufferInSystemMemory = false;
  bool zAttachedToTarget = false;
  bool deviceDrawsIntoTarget = false;
  // Read from the front buffer's description, so it does not count the front buffer itself.
  DWORD backBufferCount = 0;
  DWORD targetWidth = 0, targetHeight = 0;
  D3DVIEWPORT7 viewport = {};
};
// Global because the render hook is a plain function pointer and cannot carry a context of its
// own.
SeenSetup seen;

// Where the scene is drawn: with a single buffer there is no back buffer and the front buffer
// takes its place.
LPDIRECTDRAWSURFACE7 renderTarget() { return shell.backBuffer ? shell.backBuffer : shell.frontBuffer; }

// Installed as the render hook, so it looks while the surfaces exist. The shell has released them
// by the time runShell returns, which is why everything is copied into seen. Later frames return
// at once and the first look is kept.
void lookAtSetup(LPDIRECT3DDEVICE7 device) {
  if (seen.seen) return;
  seen.seen = true;
  seen.backBuffer = shell.backBuffer != nullptr;
  seen.clipper = shell.clipper != nullptr;
  DDSURFACEDESC2 description = {};
  description.dwSize = sizeof(description);
  if (renderTarget()->GetSurfaceDesc(&description) == DD_OK) {
    seen.targetWidth = description.dwWidth;
    seen.targetHeight = description.dwHeight;
  }
  // DirectDraw checks dwSize on entry, so it is set again before each reuse of the structure.
  description.dwSize = sizeof(description);
  if (shell.frontBuffer->GetSurfaceDesc(&description) == DD_OK) seen.backBufferCount = description.dwBackBufferCount;
  if (shell.zBuffer) {
    description.dwSize = sizeof(description);
    shell.zBuffer->GetSurfaceDesc(&description);
    seen.zBufferInVideoMemory = (description.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY) != 0;
    seen.zBufferInSystemMemory = (description.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY) != 0;
    DDSCAPS2 caps = {};
    caps.dwCaps = DDSCAPS_ZBUFFER;
    LPDIRECTDRAWSURFACE7 attached = nullptr;
    // GetAttachedSurface hands out a counted reference. It is compared with the shell's own
    // pointer and then released; a reference kept here would outlive the shell's release and upset
    // the video memory check after the run.
    if (renderTarget()->GetAttachedSurface(&caps, &attached) == DD_OK) {
      seen.zAttachedToTarget = attached == shell.zBuffer;
      attached->Release();
    }
  }
  LPDIRECTDRAWSURFACE7 target = nullptr;
  // GetRenderTarget adds a reference too, so the same compare-then-release order applies.
  if (device->GetRenderTarget(&target) == DD_OK) {
    seen.deviceDrawsIntoTarget = target == renderTarget();
    target->Release();
  }
  device->GetViewport(&seen.viewport);
}

class Direct3DSetupTest : public ShellTest {
 protected:
  // The base class goes first because startMachine assigns a new TestApp, which would wipe out the
  // hook set here.
  void SetUp() override {
    ShellTest::SetUp();
    seen = SeenSetup();
    testApp.onRender = lookAtSetup;
  }
};

// One row is a command line with the application's flags, followed by what the first frame must
// have seen. zVideoMemory matters only when the flags ask for a Z-buffer; otherwise the test
// expects neither kind of memory.
struct ConfigurationCase {
  const char* commandLine;
  DWORD flags;
  bool backBuffer;
  bool clipper;
  DWORD backBufferCount;  // of the front buffer
  bool zVideoMemory;
  DWORD width, height;
};

// In a window the back buffer is a surface of its own and a clipper is attached; in full screen
// the back buffers belong to the flipping chain and there is no clipper. The RGB and reference
// devices get their Z-buffer in system memory, the default device in video memory.
TEST_F(Direct3DSetupTest, EachBufferingModeWithAndWithoutZBuffer) {
  const ConfigurationCase cases[] = {
      {"-AUTOKILL_TIME=0", 0, true, true, 0, false, 640, 480},
      {"-AUTOKILL_TIME=0", D3DFE_PF_ZBUFFER, true, true, 0, true, 640, 480},
      {"-AUTOKILL_TIME=0 -RGBDEVICE", D3DFE_PF_ZBUFFER, true, true, 0, false, 640, 480},
      {"-AUTOKILL_TIME=0 -FULLSCREEN -BUFFER=1", D3DFE_PF_ZBUFFER, false, false, 0, true, 640, 480},
      {"-AUTOKILL_TIME=0 -FULLSCREEN -BUFFER=2", 0, true, false, 1, false, 640, 480},
      {"-AUTOKILL_TIME=0 -FULLSCREEN -BUFFER=3 -WIDTH=800 -HEIGHT=600 -BPP=32", D3DFE_PF_ZBUFFER, true, false, 2, true,
       800, 600},
      {"-AUTOKILL_TIME=0 -FULLSCREEN -BUFFER=3 -REFDEVICE", D3DFE_PF_ZBUFFER, true, false, 2, false, 640, 480},
  };
  for (const ConfigurationCase& c : cases) {
    // Each row needs a fresh machine, and the hook and flags have to be set after it, since
    // restarting also resets testApp.
    startMachine(defaultMachine(1024, 768, 32));
    seen = SeenSetup();
    testApp.onRender = lookAtSetup;
    testApp.flags = c.flags;
    SCOPED_TRACE(std::string(c.commandLine) + " flags " + std::to_string(c.flags));
    ASSERT_EQ(runShell(c.commandLine), 555);
    // Without a rendered frame the fields below would hold only their initial values and say
    // nothing about the set-up.
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.backBuffer, c.backBuffer);
    EXPECT_EQ(seen.clipper, c.clipper);
    // The count describes a flipping chain, so it is compared only for full-screen rows with a
    // back buffer. With -BUFFER=3 it is 2.
    if (c.backBuffer && !c.clipper) {
      EXPECT_EQ(seen.backBufferCount, c.backBufferCount);
    }
    bool z = c.flags & D3DFE_PF_ZBUFFER;
    EXPECT_EQ(seen.zAttachedToTarget, z);
    // With a Z-buffer exactly one of these two is expected to be true, without one neither.
    EXPECT_EQ(seen.zBufferInVideoMemory, z && c.zVideoMemory);
    EXPECT_EQ(seen.zBufferInSystemMemory, z && !c.zVideoMemory);
    EXPECT_TRUE(seen.deviceDrawsIntoTarget);
    EXPECT_EQ(seen.targetWidth, c.width);
    EXPECT_EQ(seen.targetHeight, c.height);
    EXPECT_EQ(seen.viewport.dwWidth, c.width);
    EXPECT_EQ(seen.viewport.dwHeight, c.height);
    EXPECT_EQ(seen.viewport.dvMaxZ, 1.0f);
    EXPECT_EQ(testApp.initViewWidth, c.width);
    EXPECT_EQ(testApp.initViewHeight, c.height);
    EXPECT_EQ(pt::videoMemoryInUse(0).local, 0u);  // everything was given back
  }
}

TEST_F(Direct3DSetupTest, FlippingChainAsksForBufferingMinusOneBackBuffers) {
  EXPECT_EQ(runShell("-AUTOKILL_TIME=0 -FULLSCREEN -BUFFER=3"), 555);
  bool found = false;
  // Both fragments must occur in the same recorded call. The option's number includes the front
  // buffer, so -BUFFER=3 asks for 3 - 1 = 2 back buffers.
  for (const pt::DxCall& call : pt::dxCalls("IDirectDraw7::CreateSurface"))
    found |= call.args.find("DDSCAPS_FLIP") != std::string::npos &&
             call.args.find("backbuffers=2") != std::string::npos;
  EXPECT_TRUE(found);
}

TEST_F(Direct3DSetupTest, FullScreenHidesAndConfinesTheCursor) {
  // Static because the hook is a lambda turned into a plain function pointer and so cannot capture
  // locals.
  static bool confined;
  static int count;
  testApp.onRender = [](LPDIRECT3DDEVICE7) {
    RECT clip, client;
    POINT origin = {0, 0};
    GetClientRect(shell.window, &client);
    ClientToScreen(shell.window, &origin);
    // The client rectangle starts at 0, 0, so adding its right and bottom to the origin's screen
    // position gives the expected clip rectangle in screen coordinates.
    confined = pt::cursorClip(&clip) && clip.left == origin.x && clip.top == origin.y &&
               clip.right == origin.x + client.right && clip.bottom == origin.y + client.bottom;
    // Read during the frame, while the shell is in full screen; a reading after the run would show
    // the state after release.
    count = pt::cursorDisplayCount();
  };
  // The count is relative, as in Windows, where hiding the cursor lowers a counter. The test
  // therefore compares with the value before the run and not with a fixed number.
  int before = pt::cursorDisplayCount();
  EXPECT_EQ(runShell("-AUTOKILL_TIME=0 -FULLSCREEN"), 555);
  EXPECT_TRUE(confined);
  EXPECT_EQ(count, before - 1);
}

// One injected failure and its visible results: the debug line, matched as a fragment of the
// output, and the text of the first message box, matched exactly.
struct FailureCase {
  const char* method;
  HRESULT result;
  const char* commandLine;
  const char* line;
  const char* box;
  int skip = 0;  // calls of the method that succeed first
};

// Each failure is injected once the display configuration is known (from AppStart).
std::string injectedMethod;
// These carry the current row to the onStart hook, which takes no arguments.
HRESULT injectedResult;
int injectedSkip;

// Every row ends the same way: the step that failed logs its line and shows its box, the entry
// adds its general box, and the exit code is 0. The same method appears in several rows because
// the texts depend on the result code, on window or full screen, and on which call of the method
// fails.
TEST_F(Direct3DSetupTest, EveryFailureHasItsLineAndBox) {
  const HRESULT memory = DDERR_OUTOFVIDEOMEMORY;
  const FailureCase cases[] = {
      {"DirectDrawCreateEx", E_FAIL, "", "Tarvex *ERROR* : DirectDrawCreateEx() failed\n",
       "Failed to create DirectDraw object"},
      {"IDirectDraw7::QueryInterface", E_NOINTERFACE, "", "Tarvex *ERROR* : QueryInterface() for IDirect3D7 failed\n",
       "Unable to get D3D7 interface from DirectDraw7\n"},
      {"IDirectDraw7::SetCooperativeLevel", E_FAIL, "-FULLSCREEN",
       "Tarvex *ERROR* : SetCooperativeLevel() (EXCLUSIVE | FULLSCREEN) failed.\n",
       "Failed to set Cooperative Level to FullScreen\nExiting program"},
      {"IDirectDraw7::SetDisplayMode", E_FAIL, "-FULLSCREEN", "Tarvex *ERROR* : SetDisplayMode() failed\n",
       "Unable to set display mode to 640x480x16\nExiting program"},
      {"IDirectDraw7::CreateSurface", memory, "-FULLSCREEN -BUFFER=1",
       "Tarvex *ERROR* : CreateSurface() failed (Primary surface)\n",
       "Not enough memory to create front buffer\nPlease restart the program with a lower resolution"},
      {"IDirectDraw7::CreateSurface", E_FAIL, "-FULLSCREEN -BUFFER=1",
       "Tarvex *ERROR* : CreateSurface() failed (Primary surface)\n", "Failed to create primary surface"},
      {"IDirectDraw7::CreateSurface", E_OUTOFMEMORY, "-FULLSCREEN",
       "Tarvex *ERROR* : CreateSurface() failed (Primary surface).\n",
       "Not enough memory to create surfaces\nPlease restart the program with a lower resolution or with a lower "
       "Buffering mode"},
      {"IDirectDraw7::CreateSurface", E_FAIL, "-FULLSCREEN", "Tarvex *ERROR* : CreateSurface() failed (Primary surface).\n",
       "Failed to create surface"},
      {"IDirectDrawSurface7::GetSurfaceDesc", E_FAIL, "-FULLSCREEN -BUFFER=1",
       "Tarvex *ERROR* : GetSurfaceDesc() failed (Primary surface).\n",
       "Unable to get front buffer surface description\nExiting program"},
      {"IDirectDrawSurface7::GetAttachedSurface", E_FAIL, "-FULLSCREEN",
       "Tarvex *ERROR* : GetAttachedSurface() failed (Primary surface) \n", "Unable to retrieve variable to back buffer"},
      {"IDirectDrawSurface7::GetSurfaceDesc", E_FAIL, "-FULLSCREEN",
       "Tarvex *ERROR* : GetSurfaceDesc() failed (Back buffer).\n", "Unable to get back buffer surface description"},
      {"IDirectDraw7::SetCooperativeLevel", E_FAIL, "", "Tarvex *ERROR* : SetCooperativeLevel() (NORMAL) failed.\n",
       "Unable to set Cooperative Level to Normal for Window mode\nExiting program"},
      {"IDirectDraw7::CreateSurface", memory, "", "Tarvex *ERROR* : CreateSurface() failed (Primary surface).\n",
       "Not enough memory to create primary surface\nPlease restart the program with a lower window size"},
      {"IDirectDraw7::CreateSurface", E_FAIL, "", "Tarvex *ERROR* : CreateSurface() failed (Primary surface).\n",
       "Failed to create primary surface for Window mode\nExiting program"},
      // In a window the surfaces come primary, back buffer, Z-buffer; in full
      // screen the flipping chain, then the Z-buffer.
      {"IDirectDraw7::CreateSurface", memory, "", "Tarvex *ERROR* : CreateSurface() failed (Back buffer).\n",
       "Not enough memory to create back buffer\nPlease restart the program with a lower window size", 1},
      {"IDirectDraw7::CreateSurface", E_FAIL, "", "Tarvex *ERROR* : CreateSurface() failed (Back buffer).\n",
       "Failed to create back buffer in Window mode\nExiting program", 1},
      {"IDirectDraw7::CreateSurface", E_FAIL, "", "Tarvex *ERROR* : CreateSurface() failed (Z-Buffer).\n",
       "Failed to create Z-Buffer\nExiting program", 2},
      {"IDirectDraw7::CreateSurface", E_FAIL, "-FULLSCREEN", "Tarvex *ERROR* : CreateSurface() failed (Z-Buffer).\n",
       "Failed to create Z-Buffer\nExiting program", 1},
      {"IDirectDraw7::CreateClipper", E_FAIL, "", "Tarvex *ERROR* : CreateClipper() failed.\n",
       "Failed to create Clipper\nExiting program"},
      {"IDirectDrawClipper::SetHWnd", E_FAIL, "", "Tarvex *ERROR* : SetHWnd() failed.\n",
       "Failed to set window handle for clipping\nExiting program"},
      {"IDirectDrawSurface7::AddAttachedSurface", E_FAIL, "",
       "Tarvex *ERROR* : AddAttachedSurface() failed (Z-Buffer to Back buffer).\n",
       "Failed to attach Z-Buffer to back buffer\nExiting program"},
      {"IDirectDrawSurface7::AddAttachedSurface", E_FAIL, "-FULLSCREEN -BUFFER=1",
       "Tarvex *ERROR* : AddAttachedSurface() failed (Z-Buffer to Primary surface).\n",
       "Failed to attach Z-Buffer to primary buffer\nExiting program"},
      {"IDirect3D7::CreateDevice", E_FAIL, "", "Tarvex *ERROR* : CreateDevice() failed (D3D Device to Back buffer).\n",
       "Unable to create D3D device 3\nExiting program"},
      {"IDirect3D7::CreateDevice", E_FAIL, "-FULLSCREEN -BUFFER=1",
       "Tarvex *ERROR* : CreateDevice() failed (D3D Device to primary surface) .\n",
       "Unable to create D3D device 3\nExiting program"},
      {"IDirect3DDevice7::SetViewport", E_FAIL, "", "Tarvex *ERROR* : SetViewport() failed.\n",
       "Failed to set viewport\nExiting program"},
  };
  for (const FailureCase& c : cases) {
    startMachine(defaultMachine(1024, 768, 32));
    // Asked for in every row, so that the steps which create and attach the Z-buffer are reached
    // at all.
    testApp.flags = D3DFE_PF_ZBUFFER;
    injectedMethod = c.method;
    injectedResult = c.result;
    // In a window, a skip of 1 lets the primary surface succeed and fails the back buffer, and 2
    // fails the Z-buffer. In full screen the chain is a single call, so 1 already fails the
    // Z-buffer.
    injectedSkip = c.skip;
    testApp.onStart = [] { ASSERT_TRUE(pt::injectDxFailure(injectedMethod, injectedResult, 1, injectedSkip)); };
    SCOPED_TRACE(std::string(c.method) + " " + c.commandLine);
    EXPECT_EQ(runShell(c.commandLine), 0);
    EXPECT_TRUE(logged(c.line));
    const auto& boxes = pt::messageBoxes();
    // Stops the test here if the number is wrong, because both boxes are indexed below.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, c.box);
    // The mask keeps only the icon bits of the flags, so the button choice does not matter.
    EXPECT_EQ(boxes[0].flags & 0xF0, (UINT)MB_ICONERROR);
    EXPECT_EQ(boxes[0].caption, "TestApp");
    EXPECT_EQ(boxes[0].owner, shell.window);
    EXPECT_EQ(boxes[1].text, "Failed to initialise Direct3D\n");
    // Set-up stops before the application's view is created, so there is no view to free either.
    EXPECT_EQ(testApp.count("InitView"), 0);
    EXPECT_EQ(testApp.count("FreeView"), 0);
    // Whatever was created before the failing step has to be released as well.
    EXPECT_EQ(pt::videoMemoryInUse(0).local, 0u);
  }
}

TEST_F(Direct3DSetupTest, OutOfVideoMemoryForTheZBuffer) {
  // Room for the 640 x 480 x 16 flipping chain (the desktop's memory and one
  // buffer more) but not for a 32-bit Z-buffer; the memory checks are off, so the
  // surface is attempted and runs out.
  MachineSpec machine = defaultMachine(640, 480, 16);
  // This is 614400 + 65536 = 679936 bytes. The 32-bit Z-buffer alone needs 640 * 480 * 4 =
  // 1228800, so it cannot fit however little the chain takes.
  machine.drivers[0].videoMemory = (640 * 480 * 2) + (64 << 10);
  startMachine(machine);
  testApp.flags = D3DFE_PF_ZBUFFER;
  EXPECT_EQ(runShell("-NOMEMORYCHECK -FULLSCREEN -DEPTH=32"), 0);
  EXPECT_TRUE(logged("Tarvex *ERROR* : Not enough memory to create Z-Buffer.\n"));
  ASSERT_EQ(pt::messageBoxes().size(), 2u);
  EXPECT_EQ(pt::messageBoxes()[0].text, "Not enough memory to create Z-Buffer surface\nExiting program");
}

TEST_F(Direct3DSetupTest, InitViewFailureIsReportedUnlessQuiet) {
  testApp.initViewResult = 0;
  EXPECT_EQ(runShell(), 0);
  EXPECT_TRUE(logged("Tarvex *ERROR* : InitView() failed.\n"));
  ASSERT_EQ(pt::messageBoxes().size(), 2u);
  EXPECT_EQ(pt::messageBoxes()[0].text, "The InitView() function has failed\nExiting program");
  EXPECT_EQ(testApp.count("FreeView"), 0);  // no FreeView without a successful InitView

  // Restarting clears the log and the boxes of the first half, which the negative check below
  // depends on. It also resets testApp, so the failing result is set again.
  startMachine(defaultMachine(1024, 768, 32));
  testApp.initViewResult = 0;
  testApp.flags = D3DFE_PF_QUIET_FAILURES;
  EXPECT_EQ(runShell(), 0);
  EXPECT_FALSE(logged("InitView() failed"));
  ASSERT_EQ(pt::messageBoxes().size(), 1u);  // only the entry's own
  EXPECT_EQ(pt::messageBoxes()[0].text, "Failed to initialise Direct3D\n");
}

TEST_F(Direct3DSetupTest, ReleaseAllTwiceIsHarmless) {
  // The run has already released everything once, as the single FreeView shows, so the two calls
  // below are repeats on an empty state.
  EXPECT_EQ(runShell("-AUTOKILL_TIME=0"), 555);
  EXPECT_EQ(testApp.count("FreeView"), 1);
  D3DFEReleaseAll();
  D3DFEReleaseAll();
  EXPECT_EQ(testApp.count("FreeView"), 1);
  EXPECT_EQ(shell.device, nullptr);
  EXPECT_EQ(shell.directDraw, nullptr);
  EXPECT_EQ(shell.menuBar, nullptr);
  EXPECT_EQ(shell.ready, 0);
}

TEST_F(Direct3DSetupTest, ReleaseOrderFreeViewBeforeTheDevice) {
  static bool deviceDuringFreeView;
  // Being static, the value would otherwise carry over if the test is repeated in the same
  // process.
  deviceDuringFreeView = false;
  // FreeView runs while the device still exists, after the shell's textures went.
  static const D3DFEApplication app = {TestAppStart, TestAppEnd, TestAppWindowMessage, TestInitView,
                                       [] {
                                         deviceDuringFreeView = shell.device != nullptr && shell.textureCount == 0;
                                         // Still records the call, as the replaced callback would
                                         // have done.
                                         TestFreeView();
                                       },
                                       TestRenderScene};
  // Takes the place of the application registered by the fixture; TearDown removes the
  // registration.
  D3DFERegisterApplication(&app);
  EXPECT_EQ(runShell("-AUTOKILL_TIME=0"), 555);
  EXPECT_TRUE(deviceDuringFreeView);
}

TEST_F(Direct3DSetupTest, ZBufferDetachFailureIsOnlyAWarning) {
  testApp.flags = D3DFE_PF_ZBUFFER;
  testApp.onRender = [](LPDIRECT3DDEVICE7) {
    // Injected from a frame because the Z-buffer is detached only at release, after set-up has
    // finished with it.
    pt::injectDxFailure("IDirectDrawSurface7::DeleteAttachedSurface", E_FAIL);
  };
  EXPECT_EQ(runShell("-AUTOKILL_TIME=0"), 555);
  EXPECT_TRUE(logged(
      "Tarvex *WARNING* : Failed to delete Z-Buffer surface from back buffer in D3DFEReleaseAll()\n"));
  // The failed detach does not stop the release: the run still ends with 555 and the Z-buffer
  // pointer is cleared.
  EXPECT_EQ(shell.zBuffer, nullptr);
}

TEST_F(Direct3DSetupTest, ReleaseTexturesEmptiesTheTable) {
  testApp.onRender = [](LPDIRECT3DDEVICE7) {
    // RenderScene can run more than once. A second surface would overwrite the pointer in the
    // table, and the first could no longer be released.
    if (shell.textureCount) return;
    DDSURFACEDESC2 description = {};
    description.dwSize = sizeof(description);
    description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    description.dwWidth = description.dwHeight = 8;
    description.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
    // On failure ASSERT_EQ returns from the lambda only, leaving textureCount at 0; the run itself
    // goes on.
    ASSERT_EQ(shell.directDraw->CreateSurface(&description, &textureTable[0], nullptr), DD_OK);
    // The surface is created directly through DirectDraw, so the count has to be set by hand to
    // make the table entry count as used.
    shell.textureCount = 1;
    // Any value other than -1 will do: it lets the check after the run show that release put the
    // format back.
    shell.opaqueTextureFormat = 0;
  };
  EXPECT_EQ(runShell("-AUTOKILL_TIME=0"), 555);
  EXPECT_EQ(textureTable[0], nullptr);
  EXPECT_EQ(shell.textureCount, 0u);
  EXPECT_EQ(shell.opaqueTextureFormat, -1);
  EXPECT_EQ(shell.translucentTextureFormat, -1);
}

}  // namespace
