// The application's side of the contract: D3DFESetProgram with ProgramFlags and
// the "_Default..." variables, and D3DFEQuery.
#include <string>

#include "test_app.h"

namespace {

// Fixture in which each test starts from the default settings on a 1280 x 1024 x 16 desktop with
// one driver. The tables are filled by hand, so the tests can rely on fixed indices.
class ProgramContractTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    D3DFESetDefaults();
    shell.screenWidth = 1280;
    shell.screenHeight = 1024;
    shell.desktopDepth = 16;
    shell.driverIndex = 0;
    shell.driverCount = 1;
    // The order gives the indices used below: 0 RGB, 1 reference, 2 HAL, 3 TnL HAL.
    giveDevices({IID_IDirect3DRGBDevice, IID_IDirect3DRefDevice, IID_IDirect3DHALDevice,
                 IID_IDirect3DTnLHalDevice});
    modeCount[0] = 0;
    // Modes are indexed by mode first and driver second, so all three go into column 0: 0 is
    // 800x600x32, 1 is 800x600x16 and 2 is 640x480x16.
    for (DisplayModeRecord mode : {DisplayModeRecord{800, 600, 32, 0}, DisplayModeRecord{800, 600, 16, 0},
                                   DisplayModeRecord{640, 480, 16, 0}})
      modes[modeCount[0]++][0] = mode;
    // Starts on 640x480x16, so a lookup that finds an 800x600 mode shows up as a changed index.
    shell.modeIndex = 2;
  }

  // Replaces driver 0's whole device list: the count restarts at 0 and each record is cleared
  // before its GUID is set.
  static void giveDevices(std::initializer_list<GUID> guids) {
    deviceCount[0] = 0;
    for (const GUID& guid : guids) {
      devices[deviceCount[0]][0] = DeviceRecord{};
      devices[deviceCount[0]++][0].caps.deviceGUID = guid;
    }
  }

  static void declare(DWORD flags) { D3DFESetProgram(nullptr, nullptr, nullptr, nullptr, flags); }
  // A variable goes through the same entry point as a declaration. The name selects it and the
  // value travels in the flags argument, which is also how a string pointer gets in.
  static void setVariable(const char* name, DWORD_PTR value) {
    D3DFESetProgram(name, nullptr, nullptr, nullptr, value);
  }
};

TEST_F(ProgramContractTest, FlagsAccumulateAndLaterRulesWin) {
  declare(D3DFE_PF_ZBUFFER | D3DFE_PF_CLEAR);
  EXPECT_EQ(shell.clearFrame, 1);
  // The second call passes just one flag, yet the stored flags must still hold the two from the
  // first.
  declare(D3DFE_PF_FORCE_CLEAR_OFF);
  EXPECT_EQ(shell.programFlags, D3DFE_PF_ZBUFFER | D3DFE_PF_CLEAR | D3DFE_PF_FORCE_CLEAR_OFF);
  EXPECT_EQ(shell.zBufferOn, 1);
  EXPECT_EQ(shell.clearFrame, 0);  // clear forced off wins over bits 6 and 15
  EXPECT_EQ(shell.fullScreen, 0);
  EXPECT_EQ(shell.noZClear, 0);
  declare(D3DFE_PF_NO_ZCLEAR);
  EXPECT_EQ(shell.noZClear, 1);
}

TEST_F(ProgramContractTest, SecondaryFlagsImplyFullScreen) {
  declare(D3DFE_PF_SECONDARY);
  EXPECT_EQ(shell.programFlags, D3DFE_PF_SECONDARY | D3DFE_PF_FULLSCREEN);
  EXPECT_EQ(shell.fullScreen, 1);

  // Flags accumulate, so the defaults are restored to keep the first half's bits out of the
  // second.
  D3DFESetDefaults();
  declare(D3DFE_PF_FORCE_SECONDARY);
  EXPECT_EQ(shell.programFlags, D3DFE_PF_FORCE_SECONDARY | D3DFE_PF_FULLSCREEN_ONLY);
  EXPECT_EQ(shell.fullScreen, 1);
}

TEST_F(ProgramContractTest, PrimaryOnlyAndForcedSecondaryCancelEachOther) {
  declare(D3DFE_PF_PRIMARY_ONLY | D3DFE_PF_FORCE_SECONDARY);
  // Both bits are dropped, and the forced secondary does not leave its implied full-screen bit
  // behind.
  EXPECT_EQ(shell.programFlags, 0u);
  EXPECT_EQ(shell.fullScreen, 0);
}

TEST_F(ProgramContractTest, SmallWindowOnlyInWindowMode) {
  declare(D3DFE_PF_SMALL_WINDOW);
  EXPECT_EQ(shell.windowWidth, 320u);
  EXPECT_EQ(shell.windowHeight, 240u);
  EXPECT_EQ(shell.windowSizeGiven, 1);

  D3DFESetDefaults();
  declare(D3DFE_PF_FULLSCREEN | D3DFE_PF_SMALL_WINDOW);
  // With full screen asked for, the small-window bit is removed from the stored flags and the size
  // keeps its default.
  EXPECT_EQ(shell.programFlags, D3DFE_PF_FULLSCREEN);
  EXPECT_EQ(shell.windowWidth, 640u);
  EXPECT_EQ(shell.windowSizeGiven, 0);
}

TEST_F(ProgramContractTest, NeverTnLHalPicksTheHalDevice) {
  // Index 3 is the TnL HAL device, which the flag rules out, so the selection must move to the HAL
  // device at 2.
  shell.deviceIndex = 3;
  declare(D3DFE_PF_NO_TNLHAL);
  EXPECT_EQ(shell.deviceIndex, 2);
  EXPECT_EQ(D3DFEFindDevice(0, &IID_IDirect3DTnLHalDevice), -1);

  giveDevices({IID_IDirect3DRGBDevice, IID_IDirect3DTnLHalDevice});
  shell.deviceIndex = 1;
  // No flag is passed here. The NO_TNLHAL bit from the first declaration is still stored and is
  // applied again to the new list.
  declare(0);
  EXPECT_EQ(shell.deviceIndex, 0);  // no HAL device: the first one
}

TEST_F(ProgramContractTest, DeclarationSetsCaptionMenuAcceleratorsAndIcon) {
  HMENU menu = CreateMenu();
  D3DFESetProgram("First", menu, nullptr, nullptr, 0);
  EXPECT_STREQ(shell.caption, "First");
  EXPECT_EQ(shell.appMenu, menu);
  // Null arguments leave the earlier caption and menu in place.
  D3DFESetProgram(nullptr, nullptr, nullptr, nullptr, 0);
  EXPECT_STREQ(shell.caption, "First");
  EXPECT_EQ(shell.appMenu, menu);

  std::string longName(200, 'n');
  D3DFESetProgram(longName.c_str(), nullptr, nullptr, nullptr, 0);
  // The caption keeps 127 of the 200 characters.
  EXPECT_EQ(std::string(shell.caption), longName.substr(0, 127));
  DestroyMenu(menu);
}

TEST_F(ProgramContractTest, VariableNamesAreExactAndDoNotDeclare) {
  setVariable("_DefaultClearColor", 0x00FF8000);
  EXPECT_EQ(shell.clearColour, 0x00FF8000u);
  EXPECT_STREQ(shell.caption, "Tarvex");
  EXPECT_EQ(shell.programFlags, 0u);

  setVariable("_defaultclearcolor", 0x8);  // another case: a declaration
  EXPECT_STREQ(shell.caption, "_defaultclearcolor");
  EXPECT_EQ(shell.clearColour, 0x00FF8000u);
  EXPECT_EQ(shell.programFlags, 0x8u);
}

TEST_F(ProgramContractTest, PausedMessageIsReplacedWholeAndCut) {
  setVariable("_DefaultPausedMessage", (DWORD_PTR) "Wait");
  EXPECT_STREQ(shell.pausedMessage, "Wait");
  std::string longText(100, 'p');
  setVariable("_DefaultPausedMessage", (DWORD_PTR)longText.c_str());
  // Of 100 characters the first 62 are kept.
  EXPECT_EQ(std::string(shell.pausedMessage), longText.substr(0, 62));
}

// Width is held to 128..1024 and height to at most 768. The desktop here is 1280 x 1024, so the
// upper limits are the shell's own and not the screen's. A clamped value still counts as a given
// size.
TEST_F(ProgramContractTest, WindowSizeVariablesKeepToTheLimits) {
  setVariable("_DefaultWindowWidth", 5000);
  EXPECT_EQ(shell.windowWidth, 1024u);
  EXPECT_EQ(shell.windowSizeGiven, 1);
  setVariable("_DefaultWindowWidth", 50);
  EXPECT_EQ(shell.windowWidth, 128u);
  setVariable("_DefaultWindowHeight", 5000);
  EXPECT_EQ(shell.windowHeight, 768u);
  setVariable("_DefaultWindowHeight", 600);
  EXPECT_EQ(shell.windowHeight, 600u);
}

TEST_F(ProgramContractTest, ScreenVariablesLookUpAModeOnceBothSidesAreKnown) {
  setVariable("_DefaultScreenBPP", 15);
  // 15 is not accepted as a depth, so the stored value stays 0, meaning none given.
  EXPECT_EQ(shell.defaultScreenDepth, 0u);
  setVariable("_DefaultScreenWidth", 800);
  // Width alone starts no lookup, so the mode is still the fixture's 2.
  EXPECT_EQ(shell.modeIndex, 2);
  setVariable("_DefaultScreenHeight", 600);
  EXPECT_EQ(shell.modeIndex, 1);  // the desktop's 16 bits while no depth is given
  setVariable("_DefaultScreenBPP", 32);
  EXPECT_EQ(shell.modeIndex, 0);
  setVariable("_DefaultScreenWidth", 1600);  // no such mode
  EXPECT_EQ(shell.modeIndex, 0);
}

TEST_F(ProgramContractTest, QueryAnswersOneToTwelveAndLeavesOthersAlone) {
  // A recognisable value, so that any write to the cell by a refused query is seen.
  const DWORD_PTR untouched = 0xABCDEF;
  DWORD_PTR cell = untouched;
  D3DFEQuery(13, &cell);
  EXPECT_EQ(cell, untouched);
  EXPECT_TRUE(logged("Tarvex *WARNING* : Invalid variable name.\n"));
  // The log is emptied so that the check below sees just the queries for 0 and -4, which are
  // ignored without a warning, unlike 13.
  platform::testing::clearDebugOutput();
  D3DFEQuery(0, &cell);
  D3DFEQuery(-4, &cell);
  EXPECT_EQ(cell, untouched);
  EXPECT_TRUE(platform::testing::debugOutput().empty());

  D3DFEQuery(D3DFE_QUERY_SETTING, &cell);
  // The default setting is -1. The cell is unsigned and pointer-sized, so it is cut to int before
  // the comparison.
  EXPECT_EQ((int)cell, -1);
  shell.setting = 3;
  D3DFEQuery(D3DFE_QUERY_SETTING, &cell);
  EXPECT_EQ(cell, 3u);
}

TEST_F(ProgramContractTest, QueryDepthAndBufferingFollowTheMode) {
  DWORD_PTR cell = 0;
  shell.buffering = 3;
  D3DFEQuery(D3DFE_QUERY_BUFFERING, &cell);
  EXPECT_EQ(cell, 2u);  // a window is always double-buffered
  D3DFEQuery(D3DFE_QUERY_DEPTH, &cell);
  EXPECT_EQ(cell, 16u);  // the desktop's

  // Mode 0 is 800x600x32, so in full screen the depth answer changes from the desktop's 16 to the
  // mode's 32, and the stored buffering count of 3 is now reported as it is.
  shell.fullScreen = 1;
  shell.modeIndex = 0;
  D3DFEQuery(D3DFE_QUERY_BUFFERING, &cell);
  EXPECT_EQ(cell, 3u);
  D3DFEQuery(D3DFE_QUERY_DEPTH, &cell);
  EXPECT_EQ(cell, 32u);
  D3DFEQuery(D3DFE_QUERY_FULLSCREEN, &cell);
  EXPECT_EQ(cell, 1u);
}

TEST_F(ProgramContractTest, QueryCellHoldsWholePointers) {
  // A pointer above 4 GB must come back whole.
  auto* surface = reinterpret_cast<LPDIRECTDRAWSURFACE7>(uintptr_t{0x7F1234567890});
  shell.backBuffer = surface;
  DWORD_PTR cell = 0;
  D3DFEQuery(D3DFE_QUERY_BACK_BUFFER, &cell);
  EXPECT_EQ(reinterpret_cast<LPDIRECTDRAWSURFACE7>(cell), surface);
  // The address points at no real surface, so it is taken out again before anything can use it as
  // one.
  shell.backBuffer = nullptr;

  shell.deviceIndex = 2;
  D3DFEQuery(D3DFE_QUERY_DEVICE_GUID, &cell);
  // The answer is the address of the GUID inside the device table, not of a copy, so it refers to
  // that table entry.
  EXPECT_EQ(reinterpret_cast<const GUID*>(cell), &devices[2][0].caps.deviceGUID);
  EXPECT_EQ(*reinterpret_cast<const GUID*>(cell), IID_IDirect3DHALDevice);
}

}  // namespace
