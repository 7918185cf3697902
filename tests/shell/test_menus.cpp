// The shell's menu bar and keys, read back from the real menu objects of a running
// shell: the bar's order and contents for several machines and ProgramFlags, the
// Z-buffer format labels, check marks and greying after each update (memory rules
// included), the application's menus merged and surviving the release, and the
// merged accelerator table.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "test_window_script.h"

namespace {

using platform::PixelFormatSpec;

// One menu item as "label id" with " [x]" when checked and " [g]" when greyed; a
// separator as "-", a popup as "label>".
std::string describeItem(HMENU menu, int position) {
  char label[128] = "";
  GetMenuStringA(menu, (UINT)position, label, sizeof(label), MF_BYPOSITION);
  if (GetSubMenu(menu, position)) return std::string(label) + ">";
  UINT state = GetMenuState(menu, (UINT)position, MF_BYPOSITION);
  if (state & MF_SEPARATOR) return "-";
  std::string text = std::string(label) + " " + std::to_string(GetMenuItemID(menu, position));
  if (state & MF_CHECKED) text += " [x]";
  if (state & MF_GRAYED) text += " [g]";
  return text;
}

std::vector<std::string> describe(HMENU menu) {
  std::vector<std::string> items;
  for (int i = 0; menu && i < GetMenuItemCount(menu); i++) items.push_back(describeItem(menu, i));
  return items;
}

// The popup of the bar whose label is `label`, or null.
HMENU popup(const char* label) {
  for (int i = 0; shell.menuBar && i < GetMenuItemCount(shell.menuBar); i++) {
    char text[128] = "";
    GetMenuStringA(shell.menuBar, (UINT)i, text, sizeof(text), MF_BYPOSITION);
    if (std::string(text) == label) return GetSubMenu(shell.menuBar, i);
  }
  return nullptr;
}

// The item with this command number anywhere in the bar ("" when absent).
std::string item(UINT id) {
  for (int i = 0; shell.menuBar && i < GetMenuItemCount(shell.menuBar); i++) {
    HMENU sub = GetSubMenu(shell.menuBar, i);
    for (int k = 0; sub && k < GetMenuItemCount(sub); k++)
      if (!GetSubMenu(sub, k) && GetMenuItemID(sub, k) == id) return describeItem(sub, k);
  }
  return "";
}
bool present(UINT id) { return !item(id).empty(); }
bool checked(UINT id) { return item(id).find("[x]") != std::string::npos; }
bool greyed(UINT id) { return item(id).find("[g]") != std::string::npos; }

PixelFormatSpec zFormat(uint32_t zDepth, uint32_t zMask, uint32_t stencilDepth = 0, uint32_t stencilMask = 0) {
  PixelFormatSpec f;
  f.flags = 0x400 | (stencilDepth ? 0x4000 : 0);  // DDPF_ZBUFFER, DDPF_STENCILBUFFER
  f.bitCount = zDepth;
  f.redMask = stencilDepth;
  f.greenMask = zMask;
  f.blueMask = stencilMask;
  return f;
}

class MenuTest : public ShellTest {
 protected:
  // Runs the shell and calls `check` once, after the first frame.
  void inspect(std::function<void()> check, const char* commandLine = "") {
    bool ran = false;
    script::arm({[&]() {
      ran = true;
      check();
    }});
    EXPECT_EQ(runShell(commandLine), 0);
    EXPECT_TRUE(ran);
  }
  std::vector<std::string> bar;
  std::vector<std::string> file, devicesItems, buffering, modesItems;
  void readBar() {
    bar = describe(shell.menuBar);
    file = describe(popup("&File"));
    devicesItems = describe(popup("&Devices"));
    buffering = describe(popup("&Buffering"));
    modesItems = describe(popup("&Modes"));
  }
};

TEST_F(MenuTest, DefaultMachineInAWindow) {
  inspect([&]() {
    readBar();
    EXPECT_EQ(GetMenu(shell.window), shell.menuBar);
  });
  EXPECT_EQ(bar, (std::vector<std::string>{"&File>", "&Devices>", "&Buffering>", "&Modes>"}));
  EXPECT_EQ(file, (std::vector<std::string>{"&Screen capture\tF12 19803", "-", "&Exit\tAlt+F4 19802"}));
  EXPECT_EQ(devicesItems,
            (std::vector<std::string>{"Primary Display Driver 29810 [x]", "-", "RGB Emulation 29820",
                                      "Reference Rasterizer 29821", "Direct3D HAL 29822",
                                      "Direct3D TnL HAL 29823 [x]"}));
  // Z-buffer off: formats greyed; a window: no buffering mode checked, all greyed.
  EXPECT_EQ(buffering,
            (std::vector<std::string>{"&VSync\tF4 39805 [x]", "-", "&Z Buffer\tF5 39810", "ZBuffer 16 bits 39811 [g]",
                                      "ZBuffer 24 bits 39812 [g]", "ZBuffer 32 bits 39813 [g]", "-",
                                      "&Single Buffer 39820 [g]", "&Double Buffer 39821 [g]",
                                      "&Triple Buffer 39822 [g]", "-", "&Clear\tF6 39823"}));
  ASSERT_GE(modesItems.size(), 3u);
  EXPECT_EQ(modesItems[0], "&Full Screen\tAlt+Enter 49809");
  EXPECT_EQ(modesItems[1], "-");
  EXPECT_EQ(modesItems[2], "1024x768x32 49810");
  EXPECT_EQ(modesItems.back(), "320x240x16 " + std::to_string(49810 + modesItems.size() - 3));
}

TEST_F(MenuTest, FullScreenMarksTheModeAndTheBuffering) {
  testApp.flags = D3DFE_PF_ZBUFFER | D3DFE_PF_TRIPLEBUFFER | D3DFE_PF_CLEAR;
  int mode = -1, format = -1;
  inspect([&]() {
    readBar();
    mode = shell.modeIndex;
    format = shell.zBufferFormatIndex;
  }, "-FULLSCREEN");
  EXPECT_NE(std::find(modesItems.begin(), modesItems.end(), "&Full Screen\tAlt+Enter 49809 [x]"), modesItems.end());
  EXPECT_NE(std::find(modesItems.begin(), modesItems.end(), "640x480x16 " + std::to_string(49810 + mode) + " [x]"),
            modesItems.end());
  EXPECT_EQ(format, 0);
  EXPECT_EQ(buffering,
            (std::vector<std::string>{"&VSync\tF4 39805 [x]", "-", "&Z Buffer\tF5 39810 [x]",
                                      "ZBuffer 16 bits 39811 [x]", "ZBuffer 24 bits 39812", "ZBuffer 32 bits 39813",
                                      "-", "&Single Buffer 39820", "&Double Buffer 39821",
                                      "&Triple Buffer 39822 [x]", "-", "&Clear\tF6 39823 [x]"}));
}

// Which items a set of ProgramFlags leaves in the bar.
struct FlagCase {
  const char* what;
  DWORD flags;
  bool twoDrivers;
  std::vector<UINT> there;
  std::vector<UINT> absent;
  bool bufferingMenu;
};

TEST_F(MenuTest, ProgramFlagsLeaveItemsOut) {
  const FlagCase cases[] = {
      {"primary driver only", D3DFE_PF_PRIMARY_ONLY, true, {29810}, {29811}, true},
      {"secondary driver forced", D3DFE_PF_FORCE_SECONDARY, true, {29811, 29820, 29821}, {29810, 39805, 49809}, true},
      {"Z-buffer forced on", D3DFE_PF_FORCE_ZBUFFER_ON, false, {39820, 39823}, {39810, 39811, 39812}, true},
      {"Z-buffer forced", D3DFE_PF_FORCE_ZBUFFER, false, {39805, 39821}, {39810, 39811}, true},
      {"single buffering forced", D3DFE_PF_FORCE_SINGLEBUFFER, false, {39810, 39823}, {39820, 39821, 39822}, true},
      {"double buffering forced", D3DFE_PF_FORCE_DOUBLEBUFFER, false, {39810}, {39820, 39821, 39822}, true},
      {"triple buffering forced", D3DFE_PF_FORCE_TRIPLEBUFFER, false, {39810}, {39820, 39821, 39822}, true},
      {"clear forced on", D3DFE_PF_FORCE_CLEAR_ON, false, {39822}, {39823}, true},
      {"clear forced off", D3DFE_PF_FORCE_CLEAR_OFF, false, {39822}, {39823}, true},
      {"full screen only", D3DFE_PF_FULLSCREEN_ONLY, false, {49810}, {49809}, true},
      {"no single buffering", D3DFE_PF_NO_SINGLEBUFFER, false, {39821, 39822}, {39820}, true},
      {"no triple buffering", D3DFE_PF_NO_TRIPLEBUFFER, false, {39820, 39821}, {39822}, true},
      {"stencil wanted", D3DFE_PF_STENCIL, false, {39811, 39812, 39813, 39814}, {}, true},
      {"no T&L HAL", D3DFE_PF_NO_TNLHAL, false, {29820, 29821, 29822}, {29823}, true},
      {"all three Buffering groups forced away", D3DFE_PF_FORCE_ZBUFFER_ON | D3DFE_PF_FORCE_SINGLEBUFFER |
                                                     D3DFE_PF_FORCE_CLEAR_ON, false, {49809}, {39805, 39810}, false},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.what);
    platform::MachineSpec m = platform::defaultMachine(1024, 768, 32);
    std::string error;
    if (c.twoDrivers) {
      ASSERT_TRUE(platform::machinePreset("two-drivers", m, error)) << error;
    }
    startMachine(m);
    testApp.flags = c.flags;
    bool hasBuffering = false;
    std::vector<std::string> there, absent;
    inspect([&]() {
      hasBuffering = popup("&Buffering") != nullptr;
      EXPECT_EQ(hasBuffering, shell.bufferingMenu != nullptr);
      for (UINT id : c.there)
        if (!present(id)) there.push_back(std::to_string(id));
      for (UINT id : c.absent)
        if (present(id)) absent.push_back(item(id));
    });
    EXPECT_EQ(hasBuffering, c.bufferingMenu);
    EXPECT_TRUE(there.empty()) << "missing: " << ::testing::PrintToString(there);
    EXPECT_TRUE(absent.empty()) << "unexpected: " << ::testing::PrintToString(absent);
  }
}

TEST_F(MenuTest, NoMenuBarFlagBuildsNothing) {
  testApp.flags = D3DFE_PF_NO_MENU;
  inspect([&]() {
    EXPECT_EQ(shell.menuBar, nullptr);
    EXPECT_EQ(GetMenu(shell.window), nullptr);
    D3DFEUpdateMenus();
    EXPECT_EQ(D3DFEBuildMenus(), 1);
    EXPECT_EQ(shell.menuBar, nullptr);
  });
}

// Modes wider than 1024 are left out; the others keep the number of their row.
TEST_F(MenuTest, ModesUpTo1024KeepTheirRowNumbers) {
  startMachine(platform::defaultMachine(1280, 1024, 32));
  testApp.flags = D3DFE_PF_MODES_UPTO_1024;
  std::vector<std::string> wrong;
  DWORD listed = 0, narrow = 0;
  inspect([&]() {
    HMENU menu = popup("&Modes");
    for (int i = 2; i < GetMenuItemCount(menu); i++) {
      UINT row = GetMenuItemID(menu, i) - 49810;
      const DisplayModeRecord& mode = modes[row][0];
      char label[64];
      std::snprintf(label, sizeof(label), "%ux%ux%u", (unsigned)mode.width, (unsigned)mode.height,
                    (unsigned)mode.depth);
      if (describeItem(menu, i).rfind(label, 0) != 0 || mode.width > 1024) wrong.push_back(describeItem(menu, i));
      listed++;
    }
    for (DWORD m = 0; m < modeCount[0]; m++) narrow += modes[m][0].width <= 1024;
    EXPECT_LT(narrow, modeCount[0]);
  });
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
  EXPECT_EQ(listed, narrow);
}

TEST_F(MenuTest, ZBufferFormatLabels) {
  struct Case {
    const char* what;
    std::vector<PixelFormatSpec> formats;
    DWORD flags;
    std::vector<std::string> items;  // after "&Z Buffer\tF5"
  };
  const Case cases[] = {
      {"one format: no format items", {zFormat(16, 0xFFFF)}, 0, {}},
      {"stencil formats need bit 25",
       {zFormat(16, 0xFFFF), zFormat(24, 0xFFFFFF00, 8, 0xFF), zFormat(32, 0xFFFFFFFF)},
       0,
       {"ZBuffer 16 bits 39811 [g]", "ZBuffer 32 bits 39813 [g]"}},
      {"stencil labels tell the order of the parts",
       {zFormat(16, 0xFFFF), zFormat(24, 0xFFFFFF00, 8, 0xFF), zFormat(16, 0x0000FFFF, 1, 0x80000000)},
       D3DFE_PF_STENCIL,
       {"ZBuffer 16 bits 39811 [g]", "ZBuffer Z:16 S:1  (SZ) 39812 [g]", "ZBuffer Z:24 S:8  (ZS) 39813 [g]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::MachineSpec m = platform::defaultMachine(1024, 768, 32);
    for (auto& device : m.drivers[0].devices) device.zBufferFormats = c.formats;
    startMachine(m);
    testApp.flags = c.flags;
    inspect([&]() { readBar(); });
    auto z = std::find(buffering.begin(), buffering.end(), "&Z Buffer\tF5 39810");
    ASSERT_NE(z, buffering.end());
    std::vector<std::string> formats;
    for (++z; z != buffering.end() && *z != "-"; ++z) formats.push_back(*z);
    EXPECT_EQ(formats, c.items);
  }
}

// Only depths the device renders at are selectable.
TEST_F(MenuTest, ModesAtDepthsTheDeviceCannotRenderAreGreyed) {
  platform::MachineSpec m = platform::defaultMachine(1024, 768, 16);
  for (auto& device : m.drivers[0].devices) device.renderBitDepths = 0x400;  // DDBD_16
  startMachine(m);
  std::vector<std::string> wrong;
  inspect([&]() {
    for (DWORD row = 0; row < modeCount[0]; row++) {
      bool deep = modes[row][0].depth != 16;
      if (greyed(49810 + row) != deep || modes[row][0].selectable != (deep ? 0 : 1)) wrong.push_back(item(49810 + row));
    }
  });
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

// Memory figures of the running driver, put in place before an update.
struct MemoryCase {
  const char* what;
  BOOL singlePool;
  DWORD total;
  DWORD freeVideo;
  DWORD freeZ;
  std::vector<UINT> greyedItems;  // among the Z formats, the buffering items and the three 640x480 modes
};

// Full screen at 640 x 480 x 16, double buffered, 16-bit Z on (rows 16, 24, 32):
// one surface or a 16-bit Z-buffer is 614400 bytes.
TEST_F(MenuTest, FullScreenMemoryRulesGreyWhatDoesNotFit) {
  testApp.flags = D3DFE_PF_ZBUFFER;
  const MemoryCase cases[] = {
      {"everything fits", 1, 100000000, 0, 0, {}},
      // 2000000 - 614400 left beside the Z-buffer: triple (1843200) does not fit; Z 24 and 32
      // beside two surfaces neither; 640x480 modes at 24 and 32 bits with Z neither.
      {"one pool", 1, 2000000, 0, 0, {39812, 39813, 39822, 49810 + 100, 49810 + 101}},
      // Separate pools: the Z pool (700000) limits the formats; the frames are held to the
      // total alone: triple buffering fits, 640x480x32 double buffered does not.
      {"separate pools", 0, 2000000, 0, 700000, {39812, 39813, 49810 + 101}},
  };
  for (const MemoryCase& c : cases) {
    SCOPED_TRACE(c.what);
    startMachine(platform::defaultMachine(1024, 768, 32));
    testApp.flags = D3DFE_PF_ZBUFFER;
    std::vector<std::string> wrong;
    inspect([&]() {
      ASSERT_TRUE(shell.fullScreen);
      ASSERT_TRUE(devices[shell.deviceIndex][0].hardware);
      int m16 = D3DFEFindMode(0, 640, 480, 16), m24 = D3DFEFindMode(0, 640, 480, 24),
          m32 = D3DFEFindMode(0, 640, 480, 32);
      ASSERT_EQ(shell.modeIndex, m16);
      DriverRecord& d = drivers[0];
      d.singleMemoryPool = c.singlePool;
      d.totalVideoMemory = c.total;
      d.freeZBufferMemory = c.freeZ;
      D3DFEUpdateMenus();
      // 49810 + 100 and + 101 stand for the 24- and 32-bit 640x480 modes.
      std::vector<UINT> expected;
      for (UINT id : c.greyedItems) expected.push_back(id == 49910 ? 49810 + m24 : id == 49911 ? 49810 + m32 : id);
      for (UINT id : {39811u, 39812u, 39813u, 39820u, 39821u, 39822u, 49810u + m16, 49810u + m24, 49810u + m32}) {
        bool want = std::find(expected.begin(), expected.end(), id) != expected.end();
        if (greyed(id) != want) wrong.push_back(item(id));
      }
      EXPECT_EQ(modes[m16][0].selectable, 1);
    }, "-FULLSCREEN");
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
  }
}

// In a window the figures are the client size at the desktop depth, one surface and
// the free memory: 640 x 480 x 32 is 1228800 bytes, a 16-bit Z-buffer 614400.
TEST_F(MenuTest, WindowMemoryRulesAndTheirExemptions) {
  struct Case {
    const char* commandLine;
    bool greysZ;
  };
  for (const Case& c : {Case{"", true}, Case{"-RGBDEVICE", false}, Case{"-NOMEMORYCHECK", false}}) {
    SCOPED_TRACE(c.commandLine);
    startMachine(platform::defaultMachine(1024, 768, 32));
    bool zGreyed = false, zGreyedWithRoom = true, mode1024Greyed = false;
    inspect([&]() {
      ASSERT_FALSE(shell.zBufferOn);
      DriverRecord& d = drivers[0];
      DWORD keepFree = d.freeVideoMemory, keepTotal = d.totalVideoMemory;
      d.singleMemoryPool = 1;
      d.freeVideoMemory = 1843199;  // one byte short of surface + Z
      d.totalVideoMemory = 6291455;  // one byte short of 1024x768x32 double buffered
      D3DFEUpdateMenus();
      zGreyed = greyed(39810);
      mode1024Greyed = greyed(49810 + D3DFEFindMode(0, 1024, 768, 32));
      d.freeVideoMemory = 1843200;
      D3DFEUpdateMenus();
      zGreyedWithRoom = greyed(39810);
      d.freeVideoMemory = keepFree;
      d.totalVideoMemory = keepTotal;
    }, c.commandLine);
    EXPECT_EQ(zGreyed, c.greysZ);
    EXPECT_EQ(mode1024Greyed, c.greysZ);
    EXPECT_FALSE(zGreyedWithRoom);
  }
}

// The application's menu: its File items go above the shell's, its other menus after
// "&Modes", shared (not copied), and they outlive every release.
TEST_F(MenuTest, ApplicationMenusAreMergedAndSurviveTheRelease) {
  HMENU appBar = CreateMenu();
  HMENU appFile = CreatePopupMenu();
  HMENU recent = CreatePopupMenu();
  HMENU help = CreatePopupMenu();
  AppendMenuA(recent, MF_STRING, 150, "one.scene");
  AppendMenuA(appFile, MF_STRING, 100, "&Open");
  AppendMenuA(appFile, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(appFile, MF_STRING | MF_CHECKED, 101, "Auto&save");
  AppendMenuA(appFile, MF_POPUP, (UINT_PTR)recent, "&Recent");
  AppendMenuA(appFile, MF_STRING | MF_GRAYED, 103, "&Print");
  AppendMenuA(help, MF_STRING, 200, "&About");
  AppendMenuA(appBar, MF_POPUP, (UINT_PTR)appFile, "fILE");
  AppendMenuA(appBar, MF_POPUP, (UINT_PTR)help, "&Help");
  testApp.menu = appBar;
  std::vector<std::string> afterRebuild;
  bool aliveBetween = false;
  script::arm({[&]() {
                 readBar();
                 // Copies are snapshots: a later change shows after the next build.
                 CheckMenuItem(appFile, 101, MF_BYCOMMAND | MF_UNCHECKED);
                 EXPECT_TRUE(checked(101));
                 script::command(D3DFECMD_ZBUFFER);  // a reconfiguration: release and build again
               },
               [&]() {
                 aliveBetween = IsMenu(help) && IsMenu(recent);
                 afterRebuild = describe(popup("&File"));
               }});
  EXPECT_EQ(runShell(), 0);
  EXPECT_EQ(bar, (std::vector<std::string>{"&File>", "&Devices>", "&Buffering>", "&Modes>", "&Help>"}));
  EXPECT_EQ(file, (std::vector<std::string>{"&Open 100", "-", "Auto&save 101 [x]", "&Recent>", "&Print 103 [g]", "-",
                                            "&Screen capture\tF12 19803", "-", "&Exit\tAlt+F4 19802"}));
  EXPECT_TRUE(aliveBetween);
  ASSERT_EQ(afterRebuild.size(), file.size());
  EXPECT_EQ(afterRebuild[2], "Auto&save 101");
  // After the last release the application's menus are whole.
  EXPECT_TRUE(IsMenu(appBar) && IsMenu(appFile) && IsMenu(help) && IsMenu(recent));
  EXPECT_EQ(describe(help), std::vector<std::string>{"&About 200"});
  EXPECT_EQ(describe(appFile).size(), 5u);
  EXPECT_EQ(describe(recent), std::vector<std::string>{"one.scene 150"});
  DestroyMenu(appBar);
}

// The merged table: the application's entries, then the shell's seven keys.
TEST_F(MenuTest, AcceleratorsOfTheApplicationFitUpToFortyThree) {
  const ACCEL shellKeys[7] = {{FALT | FVIRTKEY, VK_RETURN, 49809}, {FVIRTKEY, VK_ESCAPE, 19802},
                              {FVIRTKEY, VK_TAB, 19804},          {FVIRTKEY, VK_F4, 39805},
                              {FVIRTKEY, VK_F5, 39810},           {FVIRTKEY, VK_F6, 39823},
                              {FVIRTKEY, VK_F12, 19803}};
  for (int n : {0, 43, 44}) {
    SCOPED_TRACE(n);
    startMachine(platform::defaultMachine(1024, 768, 32));
    std::vector<ACCEL> own;
    for (int i = 0; i < n; i++) own.push_back({FVIRTKEY | FCONTROL, (WORD)('A' + i % 26), (WORD)(1000 + i)});
    HACCEL appTable = n ? CreateAcceleratorTableA(own.data(), n) : nullptr;
    testApp.accelerators = appTable;
    std::vector<ACCEL> merged;
    int appEntries = -1;
    inspect([&]() {
      int count = CopyAcceleratorTableA(shell.accelerators, nullptr, 0);
      merged.resize(count > 0 ? count : 0);
      CopyAcceleratorTableA(shell.accelerators, merged.data(), count);
      if (appTable) appEntries = CopyAcceleratorTableA(appTable, nullptr, 0);
    });
    int kept = n <= 43 ? n : 0;
    ASSERT_EQ(merged.size(), (size_t)kept + 7);
    for (int i = 0; i < kept; i++) EXPECT_EQ(merged[i].cmd, 1000 + i);
    for (int i = 0; i < 7; i++) {
      EXPECT_EQ(merged[kept + i].fVirt, shellKeys[i].fVirt) << i;
      EXPECT_EQ(merged[kept + i].key, shellKeys[i].key) << i;
      EXPECT_EQ(merged[kept + i].cmd, shellKeys[i].cmd) << i;
    }
    EXPECT_EQ(logged("Tarvex *WARNING* : Number of accelerators is too high : disabling user accelerators\n"), n > 43);
    if (appTable) {
      EXPECT_EQ(appEntries, n);
      DestroyAcceleratorTable(appTable);
    }
  }
}

}  // namespace
