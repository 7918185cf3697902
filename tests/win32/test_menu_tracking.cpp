// The menu bar: labels as read from real menu objects, where popups go, what the
// window is told when the user opens, walks and picks (by mouse, keys or a key
// script, through the window manager), and what is painted on the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/headless/headless_backend.h"
#include "backend/key_script.h"
#include "core/desktop.h"
#include "platform/testing_win32.h"
#include "win32/menu_font.h"
#include "win32/menu_layout.h"
#include "win32/menu_model.h"
#include "win32/menu_painter.h"
#include "win32/menu_tracker.h"
#include "win32/wm.h"
#include "win32_fixture.h"

namespace platform::win32 {
namespace {

using namespace menu_metrics;

TEST(MenuLabel, AmpersandsMarkTheMnemonicAndTabsStartTheAccelerator) {
  MenuLabel exit = parseMenuLabel("&Exit\tAlt+F4");
  EXPECT_EQ(exit.text, "Exit");
  EXPECT_EQ(exit.mnemonicIndex, 0);
  EXPECT_EQ(exit.accelerator, "Alt+F4");

  MenuLabel capture = parseMenuLabel("&Screen capture\tF12");
  EXPECT_EQ(capture.text, "Screen capture");
  EXPECT_EQ(capture.accelerator, "F12");

  MenuLabel device = parseMenuLabel("Direct3D T&&L HAL");  // a doubled "&" is a character
  EXPECT_EQ(device.text, "Direct3D T&L HAL");
  EXPECT_EQ(device.mnemonicIndex, -1);

  MenuLabel inner = parseMenuLabel("Z &Buffer");
  EXPECT_EQ(inner.text, "Z Buffer");
  EXPECT_EQ(inner.mnemonicIndex, 2);

  MenuLabel dangling = parseMenuLabel("Odd&");
  EXPECT_EQ(dangling.text, "Odd");
  EXPECT_EQ(dangling.mnemonicIndex, -1);
  EXPECT_TRUE(parseMenuLabel("").text.empty());
}

// A bar like the shell's: File (two commands and a separator), Devices (one
// checked, one greyed), Modes (a submenu inside).
struct MenuFixture : ::testing::Test {
  HMENU bar = nullptr;
  HMENU file = nullptr;
  HMENU devices = nullptr;
  HMENU modes = nullptr;
  HMENU sizes = nullptr;

  void SetUp() override {
    testing::reset();
    bar = CreateMenu();
    file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 19803, "&Screen capture\tF12");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_STRING, 19802, "&Exit\tAlt+F4");
    devices = CreatePopupMenu();
    AppendMenuA(devices, MF_STRING | MF_CHECKED, 29820, "RGB Emulation");
    AppendMenuA(devices, MF_STRING | MF_GRAYED, 29821, "&Reference Rasterizer");
    AppendMenuA(devices, MF_STRING, 29822, "Direct3D &HAL");
    modes = CreatePopupMenu();
    sizes = CreatePopupMenu();
    AppendMenuA(sizes, MF_STRING, 49810, "640x480x16");
    AppendMenuA(modes, MF_STRING, 49809, "&Full Screen\tAlt+Enter");
    AppendMenuA(modes, MF_POPUP, reinterpret_cast<UINT_PTR>(sizes), "&Sizes");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(devices), "&Devices");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(modes), "&Modes");
  }
  void TearDown() override { DestroyMenu(bar); }
};

TEST_F(MenuFixture, ReadingAMenuGivesItsItemsAsTheyAreNow) {
  std::vector<MenuEntry> entries = readMenu(devices);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[0].checked);
  EXPECT_EQ(entries[0].command, 29820u);
  EXPECT_TRUE(entries[1].grayed);
  EXPECT_FALSE(entries[1].selectable());
  EXPECT_EQ(entries[2].label.text, "Direct3D HAL");

  CheckMenuItem(devices, 29820, MF_BYCOMMAND | MF_UNCHECKED);
  EXPECT_FALSE(readMenu(devices)[0].checked);

  std::vector<MenuEntry> top = readMenu(bar);
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[1].submenu, devices);
  std::vector<MenuEntry> fileItems = readMenu(file);
  EXPECT_TRUE(fileItems[1].separator);
  EXPECT_EQ(fileItems[2].label.accelerator, "Alt+F4");
  EXPECT_TRUE(readMenu(nullptr).empty());
}

TEST_F(MenuFixture, MnemonicsAreFoundWithoutRegardToCaseAndFromAPosition) {
  std::vector<MenuEntry> top = readMenu(bar);
  EXPECT_EQ(findMnemonic(top, 'D'), 1);
  EXPECT_EQ(findMnemonic(top, 'M'), 2);
  EXPECT_EQ(findMnemonic(top, 'X'), -1);
  std::vector<MenuEntry> items = readMenu(devices);
  EXPECT_EQ(findMnemonic(items, 'H', 2), 2);
  EXPECT_EQ(findMnemonic(items, 'R'), 1);
}

TEST(MenuLayout, AnItemThatDoesNotFitHidesEveryItemAfterIt) {
  std::vector<MenuEntry> entries(4);
  entries[0].label = parseMenuLabel("&File");
  entries[1].label = parseMenuLabel("&Devices");
  entries[2].label = parseMenuLabel("&Buffering");
  entries[3].label = parseMenuLabel("&Modes");  // shorter: it would fit in Buffering's place
  BarLayout wide = layoutBar(entries, 640);
  ASSERT_EQ(wide.items.size(), 4u);
  EXPECT_EQ(wide.items[0].x, kBarFirstItemX);
  EXPECT_EQ(wide.items[1].x, wide.items[0].x + wide.items[0].width);
  EXPECT_GT(wide.items[3].width, 0);
  // Room for File, Devices and Modes but not Buffering.
  const int upToDevices = wide.items[2].x;
  const int cut = upToDevices + wide.items[3].width + 2;
  ASSERT_LT(cut, wide.items[2].x + wide.items[2].width);
  BarLayout narrow = layoutBar(entries, cut);
  EXPECT_GT(narrow.items[1].width, 0);
  EXPECT_EQ(narrow.items[2].width, 0);
  EXPECT_EQ(narrow.items[3].width, 0);
  EXPECT_EQ(hitTest(narrow.items, narrow.items[2].x + 1, 5), -1);
}

// Per column, the number of items of a laid-out popup, left to right.
std::vector<int> itemsPerColumn(const PopupLayout& popup) {
  std::vector<int> counts;
  int lastX = -1;
  for (const MenuRect& item : popup.items) {
    if (item.x != lastX) counts.push_back(0);
    lastX = item.x;
    ++counts.back();
  }
  return counts;
}

TEST(MenuLayout, TallPopupsSplitIntoEvenColumnsUnderTheirTitle) {
  // 473 rows of room under the bar at this height: 29 items to a column.
  struct Case {
    size_t items;
    std::vector<int> columns;
  } cases[] = {{29, {29}}, {30, {15, 15}}, {45, {23, 22}}, {59, {20, 20, 19}}};
  MenuRect anchor{600, 1, 40, kBarHeight - 2};
  for (const Case& c : cases) {
    std::vector<MenuEntry> entries(c.items);
    for (MenuEntry& e : entries) e.label = parseMenuLabel("1280x1024x32");
    PopupLayout popup = layoutPopup(entries, anchor, false, 640, 499);
    EXPECT_EQ(itemsPerColumn(popup), c.columns) << c.items << " items";
    EXPECT_EQ(popup.frame.y, anchor.y + anchor.height) << "the popup covers its title";
    EXPECT_LE(popup.frame.x + popup.frame.width, 640);
    EXPECT_LE(popup.frame.y + popup.frame.height, 499);
    for (const MenuRect& item : popup.items) {
      EXPECT_GE(item.x, popup.frame.x);
      EXPECT_LE(item.y + item.height, popup.frame.y + popup.frame.height);
    }
  }
  // A short one hangs right under its bar item.
  std::vector<MenuEntry> few(3);
  for (MenuEntry& e : few) e.label = parseMenuLabel("640x480x16");
  PopupLayout small = layoutPopup(few, MenuRect{50, 1, 40, 17}, false, 640, 499);
  EXPECT_EQ(small.frame.x, 50);
  EXPECT_EQ(small.frame.y, 18);
  EXPECT_EQ(small.frame.width, small.columnWidth + 2 * kPopupBorder);
}

// What the window heard, in order.
struct RecordingHost : MenuHost {
  std::vector<std::string> calls;
  void enterMenuLoop(HMENU) override { calls.push_back("enter"); }
  void initPopup(HMENU, int position) override { calls.push_back("popup " + std::to_string(position)); }
  void exitMenuLoop() override { calls.push_back("exit"); }
  void command(UINT id) override { calls.push_back("command " + std::to_string(id)); }
};

struct TrackerFixture : MenuFixture {
  RecordingHost host;
  MenuTracker tracker{host};
  void SetUp() override {
    MenuFixture::SetUp();
    tracker.setArea(640, 499);
    tracker.setMenu(bar);
  }
  MenuRect barItem(int i) const { return tracker.barLayout().items[static_cast<size_t>(i)]; }
  MenuRect popupItem(int level, int i) const {
    return tracker.popups()[static_cast<size_t>(level)].layout.items[static_cast<size_t>(i)];
  }
  void click(const MenuRect& r) {
    tracker.mouseDown(r.x + 2, r.y + 2);
    tracker.mouseUp(r.x + 2, r.y + 2);
  }
};

TEST_F(TrackerFixture, AMousePickEntersOpensLeavesAndOnlyThenCommands) {
  click(barItem(1));
  EXPECT_TRUE(tracker.popupOpen());
  click(popupItem(0, 2));
  EXPECT_FALSE(tracker.active());
  EXPECT_EQ(host.calls, (std::vector<std::string>{"enter", "popup 1", "exit", "command 29822"}));
}

TEST_F(TrackerFixture, GreyedItemsAndClicksElsewhereGiveNoCommand) {
  click(barItem(1));
  click(popupItem(0, 1));  // greyed
  EXPECT_TRUE(tracker.active());
  tracker.mouseDown(600, 400);  // outside the popup
  EXPECT_FALSE(tracker.active());
  EXPECT_EQ(host.calls, (std::vector<std::string>{"enter", "popup 1", "exit"}));
}

TEST_F(TrackerFixture, MovingAlongTheBarSwitchesTheOpenPopup) {
  click(barItem(0));
  tracker.mouseMove(barItem(2).x + 2, 5);
  ASSERT_EQ(tracker.popups().size(), 1u);
  EXPECT_EQ(tracker.popups()[0].menu, modes);
  // Hovering over a submenu item opens it beside its parent.
  tracker.mouseMove(popupItem(0, 1).x + 4, popupItem(0, 1).y + 4);
  ASSERT_EQ(tracker.popups().size(), 2u);
  EXPECT_GE(tracker.popups()[1].layout.frame.x, popupItem(0, 1).x + popupItem(0, 1).width - kPopupBorder);
  click(popupItem(1, 0));
  EXPECT_EQ(host.calls.back(), "command 49810");
}

TEST_F(TrackerFixture, AltOpensTheBarAndArrowsWalkItSkippingSeparators) {
  tracker.altTapped();
  EXPECT_TRUE(tracker.active());
  EXPECT_FALSE(tracker.popupOpen());
  EXPECT_EQ(tracker.barHighlight(), 0);
  tracker.keyDown(VK_DOWN);  // opens File on its first item
  ASSERT_TRUE(tracker.popupOpen());
  EXPECT_EQ(tracker.popups()[0].selected, 0);
  tracker.keyDown(VK_DOWN);  // over the separator to Exit
  EXPECT_EQ(tracker.popups()[0].selected, 2);
  tracker.keyDown(VK_DOWN);  // wraps to the top
  EXPECT_EQ(tracker.popups()[0].selected, 0);
  tracker.keyDown(VK_RIGHT);  // the next menu, opened
  EXPECT_EQ(tracker.barHighlight(), 1);
  EXPECT_EQ(tracker.popups()[0].menu, devices);
  tracker.keyDown(VK_LEFT);
  tracker.keyDown(VK_LEFT);  // wraps to the last menu
  EXPECT_EQ(tracker.barHighlight(), 2);
  tracker.keyDown(VK_RETURN);  // Full Screen
  EXPECT_FALSE(tracker.active());
  EXPECT_EQ(host.calls.back(), "command 49809");
}

TEST_F(TrackerFixture, EscapeBacksOutOneLevelAtATimeWithoutACommand) {
  tracker.altMnemonic('M');
  ASSERT_TRUE(tracker.popupOpen());
  tracker.keyDown(VK_DOWN);
  tracker.keyDown(VK_RIGHT);  // into Sizes
  ASSERT_EQ(tracker.popups().size(), 2u);
  tracker.keyDown(VK_ESCAPE);
  EXPECT_EQ(tracker.popups().size(), 1u);
  tracker.keyDown(VK_ESCAPE);
  EXPECT_FALSE(tracker.popupOpen());
  EXPECT_TRUE(tracker.active());
  tracker.keyDown(VK_ESCAPE);
  EXPECT_FALSE(tracker.active());
  for (const std::string& call : host.calls) EXPECT_EQ(call.find("command"), std::string::npos) << call;
  EXPECT_EQ(host.calls.back(), "exit");
}

TEST_F(TrackerFixture, MnemonicsPickInsideAPopupButNotGreyedItems) {
  tracker.altMnemonic('D');
  tracker.keyDown('R');  // Reference Rasterizer is greyed
  EXPECT_TRUE(tracker.active());
  tracker.keyDown('H');
  EXPECT_FALSE(tracker.active());
  EXPECT_EQ(host.calls.back(), "command 29822");
  EXPECT_FALSE(tracker.altMnemonic('Q'));  // no such menu: nothing opens
  EXPECT_FALSE(tracker.active());
}

TEST_F(TrackerFixture, TheMenuGoesAwayWhenItsBarIsDestroyed) {
  tracker.altMnemonic('F');
  DestroyMenu(bar);
  bar = CreateMenu();  // for TearDown
  tracker.refresh();
  EXPECT_FALSE(tracker.active());
  EXPECT_TRUE(tracker.barEntries().empty());
  EXPECT_EQ(host.calls.back(), "exit");
}

TEST_F(TrackerFixture, PaintedBarAndPopupShowMnemonicsChecksGreyAndHighlight) {
  MenuCanvas canvas;
  canvas.resize(640, 499);
  canvas.clear(0);
  tracker.altMnemonic('D');
  tracker.keyDown(VK_DOWN);  // arrows stop on the greyed Reference Rasterizer
  tracker.keyDown(VK_DOWN);  // and go on to Direct3D HAL
  paintMenuBar(canvas, tracker);
  paintPopups(canvas, tracker);
  using namespace menu_colours;
  auto rgb = [&](int x, int y) { return canvas.at(x, y) & 0xFFFFFF; };

  // "F" of File is underlined one row under the baseline.
  MenuRect file = barItem(0);
  int textTop = file.y + (file.height - menu_font::kAscent) / 2 - 1;
  EXPECT_EQ(rgb(file.x + kBarItemPadding + 1, textTop + menu_font::kAscent + menu_font::kUnderlineGap), kText);
  EXPECT_EQ(rgb(file.x + kBarItemPadding + 1, textTop + menu_font::kAscent), kFace);

  // The checked item has a tick in its check column; the others do not.
  auto inkIn = [&](const MenuRect& r, int x0, int x1, uint32_t colour) {
    int count = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x + x0; x < r.x + x1; ++x) count += rgb(x, y) == colour;
    return count;
  };
  EXPECT_GT(inkIn(popupItem(0, 0), 0, kCheckColumn, kText), 5);
  EXPECT_EQ(inkIn(popupItem(0, 2), 0, kCheckColumn, kHighlightText), 0);
  // The greyed item is written in grey over its white emboss; the selected one
  // in white on the highlight.
  EXPECT_GT(inkIn(popupItem(0, 1), kCheckColumn, 80, kGreyText), 10);
  EXPECT_GT(inkIn(popupItem(0, 1), kCheckColumn, 80, kLight), 10);
  EXPECT_EQ(rgb(popupItem(0, 2).x + 1, popupItem(0, 2).y + 1), kHighlight);
  EXPECT_GT(inkIn(popupItem(0, 2), kCheckColumn, 80, kHighlightText), 10);
  // Outside the menus the layer stays transparent.
  EXPECT_EQ(canvas.at(600, 400) >> 24, 0u);
}

// ---- in the window manager ---------------------------------------------------

// The fixture's bar on a shown window of the headless machine, with a key script.
using win32test::received;

struct WindowMenuTest : win32test::Win32Test {
  HWND window = nullptr;
  HMENU bar = nullptr;
  HMENU devices = nullptr;

  void start(const char* script) {
    std::vector<ScriptAction> actions;
    std::string error;
    ASSERT_TRUE(parseKeyScript(script, actions, error)) << error;
    resetState(createHeadlessBackend(actions, DesktopInfo{}));
    WNDCLASSA wc{};
    wc.lpfnWndProc = win32test::recordingProc;
    wc.lpszClassName = "MenuWindow";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RegisterClassA(&wc);
    window = CreateWindowExA(0, "MenuWindow", "", kShellStyle, 0, 0, 648, 526, nullptr, nullptr, nullptr, nullptr);
    bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 19803, "&Screen capture\tF12");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_STRING, 19802, "&Exit\tAlt+F4");
    devices = CreatePopupMenu();
    AppendMenuA(devices, MF_STRING | MF_CHECKED, 29820, "RGB Emulation");
    AppendMenuA(devices, MF_STRING | MF_GRAYED, 29821, "&Reference Rasterizer");
    AppendMenuA(devices, MF_STRING, 29822, "Direct3D &HAL");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(devices), "&Devices");
    SetMenu(window, bar);
    ShowWindow(window, SW_SHOW);
    testing::pumpMessages();  // frame 0
    received().clear();
  }
  // One presentation, then what fell due is dispatched.
  void frame() {
    desktop::framePresented();
    testing::pumpMessages();
  }
  RECT host() const {
    int barHeight = 0;
    return hostRectOf(*findWindow(window), &barHeight);
  }
  MenuRect barItem(int i) const {
    return layoutBar(readMenu(bar), host().right - host().left).items[static_cast<size_t>(i)];
  }
  // Key downs (not releases) of `vk` that reached the window.
  int downsOf(UINT vk) const {
    int n = 0;
    for (const auto& r : received()) n += (r.message == WM_KEYDOWN || r.message == WM_SYSKEYDOWN) && r.wParam == vk;
    return n;
  }
  std::vector<UINT> menuMessages() const {
    std::vector<UINT> out;
    for (const auto& r : received())
      if (r.message == WM_ENTERMENULOOP || r.message == WM_INITMENU || r.message == WM_INITMENUPOPUP ||
          r.message == WM_EXITMENULOOP || r.message == WM_COMMAND)
        out.push_back(r.message);
    return out;
  }
  // How many pixels of `colour` the screen has in the rectangle.
  static int pixelsOf(uint32_t colour, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += testing::screenPixel(x, y) == colour;
    return n;
  }
};

TEST_F(WindowMenuTest, AltAndArrowsFromAKeyScriptPickThroughTheMenusAndAreShown) {
  start(
      "2 press ALT\n2 press RIGHT\n2 press DOWN\n"
      "3 press DOWN\n3 press DOWN\n3 press RETURN\n");
  // Before: the bar is painted into the screen above the client area, nothing lit.
  const RECT h = host();
  frame();
  const MenuRect devicesItem = barItem(1);
  EXPECT_GT(pixelsOf(menu_colours::kFace, h.left, h.top, h.right, h.top + kBarHeight), 10 * (h.right - h.left));
  EXPECT_GT(pixelsOf(menu_colours::kText, h.left + devicesItem.x, h.top, h.left + devicesItem.x + devicesItem.width,
                     h.top + kBarHeight),
            20);
  // Alt, Right, Down: Devices is open on its first item, lit on the screen.
  frame();
  const int firstItemTop = h.top + kBarHeight + kPopupBorder;
  EXPECT_GT(pixelsOf(menu_colours::kHighlight, h.left + devicesItem.x, firstItemTop, h.left + devicesItem.x + 80,
                     firstItemTop + kItemHeight),
            200);
  EXPECT_EQ(menuMessages(), (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP}));
  // Down onto the greyed item, Down again, Return: Direct3D HAL.
  frame();
  EXPECT_EQ(menuMessages(),
            (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_EXITMENULOOP, WM_COMMAND}));
  EXPECT_EQ(LOWORD(lastOf(WM_COMMAND)->wParam), 29822);
  // The keys the menu used never reached the window; their releases did.
  for (UINT vk : {VK_RIGHT, VK_DOWN, VK_RETURN}) EXPECT_EQ(downsOf(vk), 0) << vk;
  EXPECT_GE(countOf(WM_KEYUP), 3);
  // Closed, the popup is gone from the screen once the window paints its client area.
  testing::pumpMessages();
  EXPECT_EQ(pixelsOf(menu_colours::kHighlight, h.left, h.top, h.right, h.bottom), 0);
}

TEST_F(WindowMenuTest, AfterAResizeAltMnemonicOpensAndEscapeOnlyClosesTheMenu) {
  start("1 resize 500 300\n2 alt D\n3 press ESCAPE\n3 press ESCAPE\n4 press ESCAPE\n");
  frame();
  frame();
  EXPECT_EQ(menuMessages(), (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP}));
  frame();  // Escape closes the popup, Escape leaves the bar
  EXPECT_EQ(menuMessages().back(), static_cast<UINT>(WM_EXITMENULOOP));
  EXPECT_EQ(downsOf(VK_ESCAPE), 0);
  frame();  // the next Escape is the window's again
  EXPECT_EQ(downsOf(VK_ESCAPE), 1);
  EXPECT_EQ(countOf(WM_COMMAND), 0);
}

TEST_F(WindowMenuTest, TheMouseOnTheBarOpensAPopupAndAClickPicks) {
  start("");
  const RECT h = host();
  InputSink& user = inputSink();
  const MenuRect devicesItem = barItem(1);
  user.mouseMove(h.left + devicesItem.x + 3, h.top + 5);
  user.mouseButton(VK_LBUTTON, true);
  user.mouseButton(VK_LBUTTON, false);
  ASSERT_TRUE(menusActive());
  // Third item: Direct3D HAL.
  const int y = h.top + kBarHeight + kPopupBorder + 2 * kItemHeight + 4;
  user.mouseMove(h.left + devicesItem.x + 20, y);
  user.mouseButton(VK_LBUTTON, true);
  user.mouseButton(VK_LBUTTON, false);
  testing::pumpMessages();
  EXPECT_FALSE(menusActive());
  ASSERT_NE(lastOf(WM_COMMAND), nullptr);
  EXPECT_EQ(LOWORD(lastOf(WM_COMMAND)->wParam), 29822);
  // None of it was the client area's.
  EXPECT_EQ(countOf(WM_LBUTTONDOWN) + countOf(WM_LBUTTONUP), 0);
  // A click in the client area is the window's, and opens nothing.
  user.mouseMove(h.left + 100, h.top + 200);
  user.mouseButton(VK_LBUTTON, true);
  user.mouseButton(VK_LBUTTON, false);
  testing::pumpMessages();
  EXPECT_FALSE(menusActive());
  EXPECT_EQ(countOf(WM_LBUTTONDOWN), 1);
}

TEST_F(WindowMenuTest, AScriptedMenuPickOpensEachPopupOnTheWay) {
  start("1 menu 29822\n1 menu 29821\n");  // the second is greyed: skipped
  frame();
  EXPECT_EQ(menuMessages(),
            (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_EXITMENULOOP, WM_COMMAND}));
  EXPECT_EQ(LOWORD(lastOf(WM_COMMAND)->wParam), 29822);
}

}  // namespace
}  // namespace platform::win32
