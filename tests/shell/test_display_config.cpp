// The display configuration: enumeration into drivers, modes and devices, their
// orders, limits and defaults, the look-ups and the free-memory rule.
#include <string>

#include "test_app.h"

namespace {

using platform::DeviceKind;
using platform::DeviceSpec;
using platform::DisplayModeSpec;
using platform::DriverSpec;
using platform::MachineSpec;
using platform::PixelFormatSpec;
using platform::defaultMachine;
namespace pt = platform::testing;

// Builds a depth format in the generic spec, following the layout of DDPIXELFORMAT, where the
// stencil bit depth shares storage with the red mask, the Z mask with the green mask and the
// stencil mask with the blue mask. A stencil depth of zero leaves DDPF_STENCILBUFFER out of the
// flags.
PixelFormatSpec zFormat(uint32_t depth, uint32_t zMask, uint32_t stencilDepth = 0, uint32_t stencilMask = 0) {
  PixelFormatSpec f;
  f.flags = DDPF_ZBUFFER | (stencilDepth ? DDPF_STENCILBUFFER : 0);
  f.bitCount = depth;
  f.redMask = stencilDepth;
  f.greenMask = zMask;
  f.blueMask = stencilMask;
  return f;
}

class DisplayConfigTest : public ShellTest {
 protected:
  // A test edits this description first and then calls enumerate(), which hands it to
  // startMachine(); an edit made afterwards needs another enumerate() to count.
  MachineSpec machine = defaultMachine(1024, 768, 32);

  // Starts `machine` and enumerates it as the entry does.
  int enumerate() {
    // The desktop size and depth go into the shell after the defaults are set and before the
    // enumeration runs. The total expected in MemoryFiguresOfTheDrivers includes a desktop of
    // exactly this size.
    startMachine(machine);
    D3DFESetDefaults();
    shell.screenWidth = machine.screenWidth;
    shell.screenHeight = machine.screenHeight;
    shell.desktopDepth = machine.screenDepth;
    return D3DFEGetDirectDrawConfig();
  }

  // The reference points into a vector, so adding a driver can invalidate it; call this again
  // instead of keeping the result. It needs at least one driver in the list.
  DriverSpec& primary() { return machine.drivers[0]; }

  // The arguments are driver then mode, but the table is indexed the other way round, mode first.
  static std::string modeText(int d, int m) {
    const DisplayModeRecord& r = modes[m][d];
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "x" + std::to_string(r.depth);
  }
};

TEST_F(DisplayConfigTest, ModesSortDeepestAndLargestFirst) {
  // The list is out of order on purpose. Depth decides before size, so 640x480x32 comes ahead of
  // 1024x768x16, and among the 16-bit modes the larger comes first.
  primary().modes = {{640, 480, 16}, {800, 600, 16}, {640, 480, 8}, {640, 480, 32}, {1024, 768, 16}};
  ASSERT_TRUE(enumerate());
  ASSERT_EQ(modeCount[0], 4u);  // the 8-bit mode is not listed
  EXPECT_EQ(modeText(0, 0), "640x480x32");
  EXPECT_EQ(modeText(0, 1), "1024x768x16");
  EXPECT_EQ(modeText(0, 2), "800x600x16");
  EXPECT_EQ(modeText(0, 3), "640x480x16");
  // The default is 640x480x16 wherever the sort puts it, here the last of the four.
  EXPECT_EQ(defaultMode[0], 3);
  EXPECT_EQ(modes[3][0].selectable, 0);
}

TEST_F(DisplayConfigTest, WithoutVgaSixteenTheDefaultModeIsTheFirst) {
  primary().modes = {{800, 600, 16}, {1024, 768, 32}};
  ASSERT_TRUE(enumerate());
  // With no 640x480x16 in the list the default falls to index 0, which after sorting is the
  // deepest and largest mode.
  EXPECT_EQ(defaultMode[0], 0);
  EXPECT_EQ(modeText(0, 0), "1024x768x32");
}

TEST_F(DisplayConfigTest, ModeTableKeepsFiftyTwo) {
  primary().modes.clear();
  // The 16-bit and 8-bit modes alternate, so the test tells whether rejected modes use up room. If
  // they did, the table would fill at i = 25 and hold only 26 usable modes.
  for (uint32_t i = 0; i < 60; ++i) {
    primary().modes.push_back({320 + 8 * i, 240, 16});
    primary().modes.push_back({320 + 8 * i, 240, 8});  // never counted
  }
  ASSERT_TRUE(enumerate());
  EXPECT_EQ(modeCount[0], 52u);
  EXPECT_TRUE(logged("Tarvex *WARNING* : Reached maximum number of display modes.\n\n"));
  // The 52nd accepted mode has i = 51 and a width of 320 + 408 = 728. The limit applies in
  // enumeration order, before the sort, so the eight wider modes that follow are lost.
  EXPECT_EQ(modes[0][0].width, 320u + 8 * 51);  // the first 52 enumerated, largest first
}

TEST_F(DisplayConfigTest, DriverTableKeepsFive) {
  // Five extras join the primary, making six drivers for a table of five. Extra i lands at index
  // i, so "Extra 5" is the one dropped.
  for (int i = 1; i < 6; ++i) {
    DriverSpec extra = primary();
    extra.primary = false;
    extra.guid = GUID{0x1000u + i, 1, 2, {3, 4, 5, 6, 7, 8, 9, (uint8_t)i}};
    extra.description = "Extra " + std::to_string(i);
    machine.drivers.push_back(extra);
  }
  ASSERT_TRUE(enumerate());
  EXPECT_EQ(shell.driverCount, 5u);
  EXPECT_TRUE(logged("Tarvex *WARNING* : Reached maximum number of DirectDraw drivers.\n\n"));
  // DirectDraw reports the primary display with a null GUID, and the record keeps that null.
  EXPECT_EQ(drivers[0].guidPointer, nullptr);
  EXPECT_EQ(drivers[0].canRenderWindowed, 1);
  // The pointer refers to the GUID stored in the same record, so a record copied elsewhere would
  // still point at the old one.
  EXPECT_EQ(drivers[1].guidPointer, &drivers[1].guid);
  EXPECT_EQ(drivers[1].guid.Data1, 0x1001u);
  EXPECT_EQ(drivers[1].canRenderWindowed, 0);  // only the primary display renders in a window
  EXPECT_STREQ(drivers[4].description, "Extra 4");
}

TEST_F(DisplayConfigTest, ZBufferFormatsSortByDepthThenStencil) {
  for (auto& device : primary().devices)
    device.zBufferFormats = {zFormat(32, 0xFFFFFF00, 8, 0xFF), zFormat(16, 0xFFFF), zFormat(32, 0xFFFFFFFF),
                             zFormat(24, 0xFFFFFF)};
  ASSERT_TRUE(enumerate());
  const DeviceRecord& device = devices[0][0];
  ASSERT_EQ(device.zBufferFormatCount, 4u);
  // Pairs of Z depth and stencil depth in the expected order: both ascend, and the depth is
  // compared first.
  const DWORD expected[][2] = {{16, 0}, {24, 0}, {32, 0}, {32, 8}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(device.zBufferFormats[i].dwZBufferBitDepth, expected[i][0]) << i;
    EXPECT_EQ(device.zBufferFormats[i].dwStencilBitDepth, expected[i][1]) << i;
  }
  // The arguments are driver, device and whether stencil is wanted. Without stencil the answer is
  // the 16-bit format at index 0; with it, the only stencil format, at index 3.
  EXPECT_EQ(D3DFEDefaultZBufferFormat(0, 0, 0), 0);
  EXPECT_EQ(D3DFEDefaultZBufferFormat(0, 0, 1), 3);
}

TEST_F(DisplayConfigTest, DefaultZBufferFormatFallsBackToTheFirst) {
  primary().devices[0].zBufferFormats = {zFormat(32, 0xFFFFFF00, 8, 0xFF), zFormat(16, 0xFFFE, 1, 0x1)};
  primary().devices[1].zBufferFormats = {};
  ASSERT_TRUE(enumerate());
  // After sorting, index 0 is the 16-bit format with one stencil bit. A request for no stencil
  // still gets it, so a caller can't take the absence of stencil for granted.
  EXPECT_EQ(D3DFEDefaultZBufferFormat(0, 0, 0), 0);  // all carry stencil
  EXPECT_TRUE(devices[0][0].zBufferFormats[0].dwFlags & DDPF_STENCILBUFFER);
  EXPECT_EQ(devices[1][0].zBufferFormatCount, 0u);
  // An empty list also answers 0, so the result alone doesn't prove that a format exists;
  // zBufferFormatCount does.
  EXPECT_EQ(D3DFEDefaultZBufferFormat(0, 1, 1), 0);
}

TEST_F(DisplayConfigTest, ZBufferFormatTableKeepsEight) {
  std::vector<PixelFormatSpec> formats;
  // The depths run from 32 down to 23. The first eight enumerated, 32 to 25, are kept and then
  // sorted, which puts 25 at index 0; sorting before cutting would have put 23 there.
  for (uint32_t i = 0; i < 10; ++i) formats.push_back(zFormat(32 - i, 0xFFFFFFFFu >> i));
  primary().devices[0].zBufferFormats = formats;
  ASSERT_TRUE(enumerate());
  EXPECT_EQ(devices[0][0].zBufferFormatCount, 8u);
  EXPECT_EQ(devices[0][0].zBufferFormats[0].dwZBufferBitDepth, 25u);
  EXPECT_TRUE(logged("Tarvex *WARNING* : Reached maximum number of ZBuffer formats.\n\n"));
}

TEST_F(DisplayConfigTest, DeviceTableKeepsTenAndSkipsTheNullDevice) {
  DeviceSpec nullDevice = primary().devices[0];
  nullDevice.kind = DeviceKind::Other;
  nullDevice.guid = IID_IDirect3DNullDevice;
  nullDevice.name = "Null";
  // The null device goes in second place, among the real ones, so a count of four can't come from
  // merely losing the end of the list.
  primary().devices.insert(primary().devices.begin() + 1, nullDevice);
  ASSERT_TRUE(enumerate());
  EXPECT_EQ(deviceCount[0], 4u);
  for (DWORD k = 0; k < deviceCount[0]; ++k) EXPECT_STRNE(devices[k][0].name, "Null");

  for (int i = 0; i < 8; ++i) {
    DeviceSpec extra = primary().devices[0];
    // These extras have the same kind as the null device and are still listed, so the kind alone
    // doesn't exclude a device.
    extra.kind = DeviceKind::Other;
    extra.guid = GUID{0x2000u + i, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    primary().devices.push_back(extra);
  }
  // Enumerating again starts the tables afresh. Four real devices and eight extras make twelve
  // candidates, of which ten are kept.
  ASSERT_TRUE(enumerate());
  EXPECT_EQ(deviceCount[0], 10u);
  EXPECT_TRUE(logged("Tarvex *WARNING* : Reached maximum number of D3D drivers.\n\n"));
}

TEST_F(DisplayConfigTest, DeviceRecordsAndNames) {
  primary().devices[2].name = "HAL & Co";
  primary().devices[3].name = "Direct3D T&L HAL & more";
  primary().devices[1].description = std::string(300, 'd');
  primary().devices[0].name = std::string(80, 'n');
  ASSERT_TRUE(enumerate());
  EXPECT_EQ(devices[0][0].hardware, 0);
  EXPECT_EQ(devices[2][0].hardware, 1);
  EXPECT_EQ(devices[3][0].hardware, 1);
  EXPECT_STREQ(devices[2][0].name, "HAL & Co");
  // The T&L device's name has its first ampersand replaced by 'n'; the plain HAL device above
  // keeps its own.
  EXPECT_STREQ(devices[3][0].name, "Direct3D TnL HAL & more");  // only the first '&'
  // Long texts are cut to fit with their terminator: 300 characters become 255 in the description,
  // and 80 become 49 in the name.
  EXPECT_EQ(std::string(devices[1][0].description), std::string(255, 'd'));
  EXPECT_EQ(std::string(devices[0][0].name), std::string(49, 'n'));
}

TEST_F(DisplayConfigTest, FindDeviceAndFindMode) {
  ASSERT_TRUE(enumerate());
  // Clears the log so that the T&L line checked below must come from the look-up and not from the
  // enumeration.
  pt::clearDebugOutput();
  int tnl = D3DFEFindDevice(0, &IID_IDirect3DTnLHalDevice);
  EXPECT_EQ(tnl, 3);
  EXPECT_TRUE(logged("Tarvex : 3D Device has T&L capabilities\n"));
  EXPECT_EQ(D3DFEFindDevice(0, &IID_IDirect3DRefDevice), 1);
  EXPECT_EQ(D3DFEFindDevice(0, nullptr), -1);
  EXPECT_EQ(D3DFEFindDevice(0, &IID_IDirect3DNullDevice), -1);
  EXPECT_EQ(D3DFEFindDevice(1, &IID_IDirect3DRGBDevice), -1);  // no such driver
  // The flag is set after the enumeration, so the device is still in the table and it is the
  // look-up that refuses it.
  shell.programFlags = D3DFE_PF_NO_TNLHAL;
  EXPECT_EQ(D3DFEFindDevice(0, &IID_IDirect3DTnLHalDevice), -1);

  int mode = D3DFEFindMode(0, 800, 600, 24);
  ASSERT_NE(mode, -1);
  EXPECT_EQ(modeText(0, mode), "800x600x24");
  // The match is exact; a width one pixel off finds nothing rather than the nearest mode.
  EXPECT_EQ(D3DFEFindMode(0, 801, 600, 24), -1);
}

TEST_F(DisplayConfigTest, CountBits) {
  EXPECT_EQ(D3DFECountBits(0), 0u);
  // 0xF800 is the red mask of a 5-6-5 format, with bits 11 to 15 set.
  EXPECT_EQ(D3DFECountBits(0xF800), 5u);
  EXPECT_EQ(D3DFECountBits(0xFFFFFF00), 24u);
  EXPECT_EQ(D3DFECountBits(0xFFFFFFFF), 32u);
}

TEST_F(DisplayConfigTest, MemoryFiguresOfTheDrivers) {
  machine.drivers.push_back(primary());
  machine.drivers[1].primary = false;
  machine.drivers[1].guid = GUID{0x77, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  machine.drivers[1].videoMemory = 8u << 20;
  machine.drivers[1].zBufferMemory = 2u << 20;
  ASSERT_TRUE(enumerate());
  EXPECT_EQ(drivers[0].singleMemoryPool, 1);
  EXPECT_EQ(drivers[0].freeVideoMemory, drivers[0].freeZBufferMemory);
  // The desktop takes 32 * 768 * 1024 / 8 = 3145728 bytes, which the total adds to the 64 MB. The
  // second driver isn't the primary and gets no such addition.
  EXPECT_EQ(drivers[0].totalVideoMemory, (64u << 20) + 32u * 768 * 1024 / 8);  // plus the desktop
  EXPECT_EQ(drivers[1].singleMemoryPool, 0);
  // A separate Z-buffer memory clears singleMemoryPool and gets its own free figure: 2097152 -
  // 32768 = 2064384 bytes.
  EXPECT_EQ(drivers[1].freeZBufferMemory, (2u << 20) - 32768);
  EXPECT_EQ(drivers[1].totalVideoMemory, 8u << 20);
}

TEST_F(DisplayConfigTest, NoMemoryCheckReportsTwoHundredFiftySixMegabytes) {
  // The steps of enumerate() are written out because the flag must go in between the defaults and
  // the enumeration.
  startMachine(machine);
  D3DFESetDefaults();
  shell.programFlags = D3DFE_PF_NO_MEMORY_CHECK;
  ASSERT_TRUE(D3DFEGetDirectDrawConfig());
  // 256 MB less the 32K kept back: 268435456 - 32768 = 268402688. The total below is the full 256
  // MB and is answered without a DirectDraw object.
  EXPECT_EQ(drivers[0].freeVideoMemory, 268402688u);
  EXPECT_EQ(drivers[0].freeZBufferMemory, 268402688u);
  EXPECT_EQ(drivers[0].singleMemoryPool, 1);
  EXPECT_EQ(D3DFETotalVideoMemoryInfo(nullptr, DDSCAPS_PRIMARYSURFACE), 268435456u);
}

TEST_F(DisplayConfigTest, FreeMemoryRuleKeepsBack32K) {
  struct Case {
    uint32_t videoMemory;
    DWORD expected;
  };
  // The 32K is subtracted only from a larger figure: 32769 becomes 1, while exactly 32768 stays as
  // it is instead of becoming 0.
  for (Case c : {Case{32768, 32768}, Case{32769, 1}}) {
    primary().videoMemory = c.videoMemory;
    startMachine(machine);
    D3DFESetDefaults();
    LPDIRECTDRAW7 directDraw = nullptr;
    ASSERT_EQ(DirectDrawCreateEx(nullptr, (LPVOID*)&directDraw, IID_IDirectDraw7, nullptr), DD_OK);
    DriverRecord record = {};
    D3DFEMeasureFreeMemory(&record, directDraw);
    directDraw->Release();
    EXPECT_EQ(record.freeVideoMemory, c.expected) << c.videoMemory;
  }
}

struct FailureCase {
  const char* method;
  const char* line;
};

TEST_F(DisplayConfigTest, EnumerationFailuresAreReported) {
  // Each row pairs the call made to fail with the line it must log. A failure to enumerate
  // Z-buffer formats is reported as finding none, not as a failed call.
  const FailureCase cases[] = {
      {"DirectDrawEnumerateExA", "Tarvex *ERROR* : DirectDrawEnumerateEx() failed.\n"},
      {"IDirectDraw7::EnumDisplayModes", "Tarvex *ERROR* : EnumDisplayModes() failed.\n"},
      {"IDirectDraw7::QueryInterface", "Tarvex *ERROR* : QueryInterface() failed (for IDirect3D7).\n"},
      {"IDirect3D7::EnumDevices", "Tarvex *ERROR* : EnumDevices() failed.\n"},
      {"IDirect3D7::EnumZBufferFormats", "Tarvex *ERROR* : No ZBuffer format was found\n"},
  };
  for (const FailureCase& c : cases) {
    startMachine(machine);
    D3DFESetDefaults();
    ASSERT_TRUE(pt::injectDxFailure(c.method, E_FAIL)) << c.method;
    EXPECT_EQ(D3DFEGetDirectDrawConfig(), 0) << c.method;
    EXPECT_TRUE(logged(c.line)) << c.method;
    // Enumeration reports through its return value and the log only; it opens no message box
    // itself.
    EXPECT_TRUE(pt::messageBoxes().empty()) << c.method;
  }
}

TEST_F(DisplayConfigTest, EmptyListsFailTheEnumeration) {
  // A list with nothing but an 8-bit mode counts as empty, because such modes are never recorded.
  primary().modes = {{640, 480, 8}};
  EXPECT_EQ(enumerate(), 0);
  EXPECT_TRUE(logged("Tarvex *ERROR* : No display modes were found for that DirectDraw device\n"));

  machine = defaultMachine(1024, 768, 32);
  primary().devices.clear();
  EXPECT_EQ(enumerate(), 0);
  EXPECT_TRUE(logged("Tarvex *ERROR* : No Direct3D driver was found\n"));

  // From here on primary() must not be called, as it would index an empty vector.
  machine.drivers.clear();
  EXPECT_EQ(enumerate(), 0);
  EXPECT_TRUE(logged("Tarvex *ERROR* : No DirectDraw driver was found.\n"));
}

}  // namespace
