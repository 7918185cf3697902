// The check of a requested rendering selection: its questions, the user's answers,
// what it writes back, and the memory arithmetic behind it.
#include <string>

#include "test_app.h"

namespace {

using platform::MachineSpec;
using platform::defaultMachine;
namespace pt = platform::testing;

// The request handed to the check.
struct Request {
  // The fields stand in the order of the check's pointer arguments, which is also the order of the
  // braced lists below: driver, full screen, mode, Z-buffer on, Z-buffer format, buffering,
  // device.
  int driver = 0;
  BOOL fullScreen = 0;
  int mode = 0;
  BOOL zBufferOn = 0;
  int zBufferFormat = 0;
  DWORD buffering = 2;
  int device = 0;
};

// Fixture that runs the shell on a described machine. A test adjusts `machine`, calls start(),
// changes the request or the shell's state, queues answers for the message boxes and then calls
// check().
class SelectionCheckTest : public ShellTest {
 protected:
  MachineSpec machine = defaultMachine(1024, 768, 32);
  Request request;

  // The start-up up to the check: desktop, window, enumeration, default selection.
  void start() {
    // The description is handed over here, so changes to `machine` have to be made before start().
    startMachine(machine);
    D3DFESetDefaults();
    shell.screenWidth = machine.screenWidth;
    shell.screenHeight = machine.screenHeight;
    shell.desktopDepth = machine.screenDepth;
    // The largest window may not exceed the desktop, so the limits are lowered on a smaller
    // screen.
    if (shell.maxWindowWidth > shell.screenWidth) shell.maxWindowWidth = shell.screenWidth;
    if (shell.maxWindowHeight > shell.screenHeight) shell.maxWindowHeight = shell.screenHeight;
    WNDCLASSA windowClass = {};
    // The default procedure is used, so the window's messages do not run the shell's own handling
    // during a test.
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "SelectionCheckTest";
    RegisterClassA(&windowClass);
    shell.window = CreateWindowExA(0, "SelectionCheckTest", "test", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(shell.window, nullptr);
    // Enumeration fills the driver, mode and device tables. The indices below can be chosen only
    // after it.
    ASSERT_TRUE(D3DFEGetDirectDrawConfig());
    shell.driverIndex = 0;
    shell.modeIndex = defaultMode[0];
    shell.deviceIndex = D3DFEFindDevice(0, &IID_IDirect3DTnLHalDevice);
    shell.fullScreen = 0;
    shell.ready = 1;
    shell.suspended = 0;
    // The request repeats the current selection, so an unmodified request asks for no change.
    request = Request{0, 0, shell.modeIndex, 0, 0, 2, shell.deviceIndex};
    // Lines logged by the start-up are dropped, so logged() finds just what the check writes.
    pt::clearDebugOutput();
  }

  // The check gets pointers into the request and writes its corrections there, so a later call
  // starts from the corrected values unless the test builds a new request. A sizeFromMode of 1
  // makes a window take its size from the requested mode.
  int check(int sizeFromMode = 0) {
    return D3DFECheckRenderingVariables(&request.driver, &request.fullScreen, &request.mode, &request.zBufferOn,
                                        &request.zBufferFormat, &request.buffering, &request.device, sizeFromMode);
  }

  static std::string modeText(int d, int m) {
    // The table is indexed by mode first, the reverse of this function's parameters.
    const DisplayModeRecord& r = modes[m][d];
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "x" + std::to_string(r.depth);
  }

  static int boxCount() { return (int)pt::messageBoxes().size(); }
};

TEST_F(SelectionCheckTest, PlainWindowRequestIsAcceptedSilently) {
  start();
  Request before = request;
  EXPECT_EQ(check(), 1);
  EXPECT_EQ(request.mode, before.mode);
  EXPECT_EQ(request.device, before.device);
  EXPECT_EQ(boxCount(), 0);
  EXPECT_EQ(shell.suspended, 0);
  EXPECT_EQ(shell.ready, 1);  // a window set-up keeps ready as it was
}

TEST_F(SelectionCheckTest, GoingFullScreenKeepsTheWindowSizeWhenAModeHasIt) {
  start();
  // The request still names the default mode, but the window's 800 x 600 decides, and the match
  // found has the desktop's 32 bits.
  shell.windowWidth = 800;
  shell.windowHeight = 600;
  request.fullScreen = 1;
  EXPECT_EQ(check(), 1);
  EXPECT_EQ(modeText(0, request.mode), "800x600x32");

  // No mode is 700 x 600, so the check falls back to the driver's default mode. The request is
  // rebuilt because the first check changed it.
  shell.windowWidth = 700;
  request = Request{0, 1, 0, 0, 0, 2, shell.deviceIndex};
  EXPECT_EQ(check(), 1);
  EXPECT_EQ(request.mode, defaultMode[0]);
}

TEST_F(SelectionCheckTest, UnsupportedDepthOnHardwareOffersTheSafeMode) {
  // Leaves out 24 bits on every device, so that the mode exists but the hardware device cannot
  // render in it.
  for (auto& device : machine.drivers[0].devices) device.renderBitDepths = DDBD_16 | DDBD_32;
  start();
  int mode24 = D3DFEFindMode(0, 800, 600, 24);
  ASSERT_NE(mode24, -1);

  shell.fullScreen = 1;
  request = Request{0, 1, mode24, 0, 0, 2, shell.deviceIndex};
  // The box opens and closes inside check(), so its answer has to be queued before the call.
  pt::queueMessageBoxAnswer(IDCANCEL);
  EXPECT_EQ(check(), 0);
  EXPECT_EQ(request.mode, mode24);  // nothing written back
  EXPECT_EQ(shell.ready, 1);
  ASSERT_EQ(boxCount(), 1);
  EXPECT_EQ(lastBox()->text,
            "This 3D device does not support this color depth.\nPress OK to use safe mode (640*480*16)");
  EXPECT_EQ(lastBox()->flags, (UINT)(MB_OKCANCEL | MB_ICONWARNING));

  // The cancelled check left the request alone, so the same one can be put again. This time OK
  // replaces the mode with the driver's default.
  pt::queueMessageBoxAnswer(IDOK);
  EXPECT_EQ(check(), 1);
  EXPECT_EQ(request.mode, defaultMode[0]);
  EXPECT_EQ(shell.ready, 1);  // in full screen the check sets ready again
}

TEST_F(SelectionCheckTest, SoftwareDeviceSkipsTheFullScreenChecks) {
  // The machine is set up to fail the hardware checks: rendering in 16 bits only, 1 MB of video
  // memory, and a request for 32 bits with three buffers and a Z-buffer. Device 0 must get it all
  // unchanged and without a question.
  for (auto& device : machine.drivers[0].devices) device.renderBitDepths = DDBD_16;
  machine.screenDepth = 16;
  machine.drivers[0].videoMemory = 1u << 20;
  start();
  shell.fullScreen = 1;
  int mode32 = D3DFEFindMode(0, 1024, 768, 32);
  request = Request{0, 1, mode32, 1, 0, 3, 0};  // device 0: RGB Emulation
  EXPECT_EQ(check(), 1);
  EXPECT_EQ(request.mode, mode32);
  EXPECT_EQ(request.buffering, 3u);
  EXPECT_EQ(boxCount(), 0);
}

TEST_F(SelectionCheckTest, NotEnoughMemoryOffersTheSafeModeWithDoubleBuffering) {
  // 1 MB of video memory and a 16-bit 1024 x 768 desktop (1.5 MB): 2.5 MB in all,
  // less than one 1024 x 768 x 32 page.
  machine.screenDepth = 16;
  machine.drivers[0].videoMemory = 1u << 20;
  start();
  shell.fullScreen = 1;
  int mode32 = D3DFEFindMode(0, 1024, 768, 32);
  // A page of 1024 x 768 x 4 bytes takes 3 MB, so even the single buffer asked for here does not
  // fit in 2.5 MB.
  request = Request{0, 1, mode32, 0, 0, 1, shell.deviceIndex};
  pt::queueMessageBoxAnswer(IDOK);
  EXPECT_EQ(check(), 1);
  EXPECT_TRUE(logged("Tarvex *WARNING* : Not enough memory for frame buffer.\n"));
  EXPECT_EQ(lastBox()->text,
            "Not enough memory to set this display mode with this 3D device.\nPress OK to use safe mode "
            "(640*480*16)");
  EXPECT_EQ(request.mode, defaultMode[0]);
  EXPECT_EQ(request.buffering, 2u);  // even though single buffering was asked

  request = Request{0, 1, mode32, 0, 0, 1, shell.deviceIndex};
  // The same request now passes as it stands. No answer is queued, since no question is expected.
  shell.programFlags = D3DFE_PF_NO_MEMORY_CHECK;
  EXPECT_EQ(check(), 1);
  EXPECT_EQ(request.mode, mode32);
  EXPECT_EQ(request.buffering, 1u);
}

TEST_F(SelectionCheckTest, EightBitDesktopRefusesAnyWindow) {
  start();
  // Changed after start(), so that the enumeration still ran on a 32-bit desktop.
  shell.desktopDepth = 8;
  // Even the software device is refused. The box has no choice to offer, so it carries just the
  // warning icon flag.
  request.device = 0;
  EXPECT_EQ(check(), 0);
  EXPECT_TRUE(logged("GDI color depth (8 bpp) is not supported by this D3D device.\n"));
  ASSERT_EQ(boxCount(), 1);
  EXPECT_EQ(lastBox()->text, "GDI color depth (8 bpp) is not supported by this D3D device.\n");
  EXPECT_EQ(lastBox()->flags, (UINT)MB_ICONWARNING);
}

TEST_F(SelectionCheckTest, ModeOfTheDesktopDepthResizesTheWindow) {
  start();
  int mode = D3DFEFindMode(0, 800, 600, 32);
  request.mode = mode;
  EXPECT_EQ(check(1), 1);
  EXPECT_EQ(request.fullScreen, 0);
  EXPECT_EQ(shell.windowWidth, 800u);
  EXPECT_EQ(shell.windowHeight, 600u);
  // The new window is centred: (1024 - 800) / 2 = 112.
  EXPECT_EQ(shell.clientX, (1024u - 800) / 2);
  EXPECT_EQ(boxCount(), 0);
}

TEST_F(SelectionCheckTest, ModeOfAnotherDepthAsksForFullScreen) {
  start();
  // A window shares the desktop's 32 bits, so a 16-bit mode can be had only in full screen.
  int mode = D3DFEFindMode(0, 800, 600, 16);
  request.mode = mode;
  pt::queueMessageBoxAnswer(IDCANCEL);
  EXPECT_EQ(check(1), 0);
  EXPECT_EQ(lastBox()->text,
            "Your current GDI colour depth is 32 bpp\nand does not correspond to the selected resolution.\nTherefore "
            "you can not set this resolution in Window Mode.\nSelect OK to set this resolution in FullScreen mode.");
  pt::queueMessageBoxAnswer(IDOK);
  EXPECT_EQ(check(1), 1);
  EXPECT_EQ(request.fullScreen, 1);
  EXPECT_EQ(request.mode, mode);
  // The size is not taken from the mode when the answer leads to full screen, so the window keeps
  // its 640.
  EXPECT_EQ(shell.windowWidth, 640u);
}

TEST_F(SelectionCheckTest, WindowTooLargeForMemoryAsksForFullScreen) {
  // A window of 1024 x 768 in 32 bits needs 3 MB, more than the 2 MB given here.
  machine.drivers[0].videoMemory = 2u << 20;
  start();
  request.mode = D3DFEFindMode(0, 1024, 768, 32);
  pt::queueMessageBoxAnswer(IDOK);
  EXPECT_EQ(check(1), 1);
  // Accepting full screen leads on to its own checks, which may put another question. The first
  // box is therefore examined and not the last.
  ASSERT_GE(boxCount(), 1);
  EXPECT_EQ(pt::messageBoxes()[0].text,
            "Your current GDI memory is not enough to set this window size.\nSelect OK to enter FullScreen mode.");
  EXPECT_EQ(request.fullScreen, 1);
}

TEST_F(SelectionCheckTest, DriverWithoutWindowsAsksForFullScreen) {
  MachineSpec two;
  std::string error;
  ASSERT_TRUE(platform::machinePreset("two-drivers", two, error)) << error;
  machine = two;
  start();
  ASSERT_EQ(shell.driverCount, 2u);
  // Driver 1 cannot draw in a window, and the request still asks for one.
  request.driver = 1;
  pt::queueMessageBoxAnswer(IDCANCEL);
  EXPECT_EQ(check(), 0);
  EXPECT_EQ(lastBox()->text, "This display driver requires a FullScreen mode.\nPress OK to enter FullScreen mode\n");
  EXPECT_EQ(lastBox()->flags, (UINT)(MB_OKCANCEL | MB_ICONINFORMATION));

  pt::queueMessageBoxAnswer(IDOK);
  EXPECT_EQ(check(), 1);
  EXPECT_EQ(request.driver, 1);
  EXPECT_EQ(request.fullScreen, 1);
  // The mode and device in the request belonged to driver 0. Indices do not carry over between
  // drivers, so both must be chosen anew for driver 1.
  EXPECT_EQ(request.mode, defaultMode[1]);
  EXPECT_EQ(devices[request.device][1].caps.deviceGUID, IID_IDirect3DHALDevice);
}

TEST_F(SelectionCheckTest, LeavingFullScreenOnADriverWithoutWindowsReturnsToThePrimary) {
  MachineSpec two;
  std::string error;
  ASSERT_TRUE(platform::machinePreset("two-drivers", two, error)) << error;
  machine = two;
  start();
  shell.driverIndex = 1;
  shell.fullScreen = 1;
  shell.deviceIndex = 1;
  // The shell is in full screen on driver 1 and the request keeps that driver but asks for a
  // window. The check moves to driver 0 and picks its default mode and TnL HAL device, as indices
  // of driver 1 would mean something else there.
  request = Request{1, 0, defaultMode[1], 0, 0, 2, 1};
  EXPECT_EQ(check(), 1);
  EXPECT_EQ(request.driver, 0);
  EXPECT_EQ(request.mode, defaultMode[0]);
  EXPECT_EQ(devices[request.device][0].caps.deviceGUID, IID_IDirect3DTnLHalDevice);
  EXPECT_EQ(request.fullScreen, 0);
}

TEST_F(SelectionCheckTest, BitDepthFlags) {
  const DWORD bits[] = {1, 2, 4, 8, 16, 24, 32, 15, 0};
  // Matched to the depths above by position. 15 and 0 have no flag of their own and give 0.
  const DWORD flags[] = {DDBD_1, DDBD_2, DDBD_4, DDBD_8, DDBD_16, DDBD_24, DDBD_32, 0, 0};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(D3DFEBitDepthFlag(bits[i]), flags[i]) << bits[i];
}

// The memory checks divide each product by 8 on its own: 15 bits of one pixel and
// 15 bits of its Z value take 1 + 1 = 2 bytes, where (15 + 15) / 8 would take 3.
TEST_F(SelectionCheckTest, MemoryChecksDivideEachProductOnItsOwn) {
  // start() is not called here. The memory checks read the driver record, which the test fills by
  // hand.
  D3DFESetDefaults();
  shell.desktopDepth = 15;
  drivers[0] = DriverRecord{};
  drivers[0].singleMemoryPool = 1;
  // In a single pool the window and the Z-buffer share this figure, and their 1 + 1 bytes fit
  // exactly.
  drivers[0].freeVideoMemory = 2;
  EXPECT_EQ(D3DFECheckWindowMemory(0, 1, 1, 1, 15), 1);
  // One byte holds the window but not the Z-buffer as well, so the check fails with Z and passes
  // without it.
  drivers[0].freeVideoMemory = 1;
  EXPECT_EQ(D3DFECheckWindowMemory(0, 1, 1, 1, 15), 0);
  EXPECT_TRUE(logged("Tarvex *WARNING* : Not enough memory for Z-Buffer.\n"));
  EXPECT_EQ(D3DFECheckWindowMemory(0, 1, 1, 0, 15), 1);

  // Full screen takes its memory from the last two arguments and not from the record. In a single
  // pool both the pages and the Z-buffer come out of the first of them.
  EXPECT_EQ(D3DFECheckFullScreenMemory(0, 1, 1, 15, 1, 15, 1, 2, 0), 1);
  EXPECT_EQ(D3DFECheckFullScreenMemory(0, 1, 1, 15, 1, 15, 1, 1, 0), 0);
  EXPECT_EQ(D3DFECheckFullScreenMemory(0, 1, 1, 5, 0, 0, 3, 1, 0), 1);  // (5 x 3) / 8 = 1
}

TEST_F(SelectionCheckTest, SeparatePoolsAreCheckedOneByOne) {
  D3DFESetDefaults();
  shell.desktopDepth = 16;
  drivers[0] = DriverRecord{};
  // Exactly one 640 x 480 x 16 surface, 614400 bytes, while the Z pool below is one byte short of
  // that. An exact fit must pass and a single missing byte must fail.
  drivers[0].freeVideoMemory = 640 * 480 * 2;
  drivers[0].freeZBufferMemory = 640 * 480 * 2 - 1;
  EXPECT_EQ(D3DFECheckWindowMemory(0, 640, 480, 0, 16), 1);
  EXPECT_EQ(D3DFECheckWindowMemory(0, 640, 480, 1, 16), 0);
  EXPECT_TRUE(logged("Tarvex *WARNING* : Not enough memory for Z-Buffer.\n"));
  // An 8-bit Z-buffer takes half as much, 307200 bytes, and fits.
  EXPECT_EQ(D3DFECheckWindowMemory(0, 640, 480, 1, 8), 1);
  // One more column brings the need to 641 x 480 x 2 = 615360 bytes, over the 614400 free.
  EXPECT_EQ(D3DFECheckWindowMemory(0, 641, 480, 0, 16), 0);
  EXPECT_TRUE(logged("Tarvex *WARNING* : Not enough memory for window surface.\n"));

  // Two pages of 614400 bytes fill the 1228800 exactly. The third page asked for on the next line
  // no longer fits.
  EXPECT_EQ(D3DFECheckFullScreenMemory(0, 640, 480, 16, 1, 16, 2, 640 * 480 * 4, 640 * 480 * 2), 1);
  EXPECT_EQ(D3DFECheckFullScreenMemory(0, 640, 480, 16, 1, 16, 3, 640 * 480 * 4, 640 * 480 * 2), 0);
  EXPECT_TRUE(logged("Tarvex *WARNING* : Not enough memory for frame buffer.\n"));
}

TEST_F(SelectionCheckTest, OversizedWindowFailsEvenWithoutMemoryChecks) {
  D3DFESetDefaults();
  shell.programFlags = D3DFE_PF_NO_MEMORY_CHECK;
  // 1025 is one over the largest width. The flag switches off the memory arithmetic but not this
  // limit, and 1024 x 768 still passes.
  EXPECT_EQ(D3DFECheckWindowMemory(0, 1025, 100, 0, 0), 0);
  EXPECT_TRUE(logged("Tarvex *WARNING* : Window dimensions exceeds maximums.\n"));
  EXPECT_EQ(D3DFECheckWindowMemory(0, 1024, 768, 1, 32), 1);
  // Three pages of this size would take 192 MB and none is given. It passes because the flag skips
  // the arithmetic, and the window limits do not apply to full screen.
  EXPECT_EQ(D3DFECheckFullScreenMemory(0, 4096, 4096, 32, 1, 32, 3, 0, 0), 1);
}

}  // namespace
