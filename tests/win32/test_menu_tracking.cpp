// The menu bar without a display: labels as read from real menu objects, where
// popups go, what the window is told when the user opens, walks and picks, and
// what the painter puts on the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/sdl/menu_font.h"
#include "backend/sdl/menu_layout.h"
#include "backend/sdl/menu_model.h"
#include "backend/sdl/menu_painter.h"
#include "backend/sdl/menu_tracker.h"
#include "platform/testing_win32.h"

namespace platform::sdl {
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

TEST(MenuLayout, BarItemsThatDoNotFitAreLeftOut) {
  std::vector<MenuEntry> entries(3);
  entries[0].label = parseMenuLabel("&File");
  entries[1].label = parseMenuLabel("&Devices");
  entries[2].label = parseMenuLabel("&Buffering");
  BarLayout wide = layoutBar(entries, 640);
  ASSERT_EQ(wide.items.size(), 3u);
  EXPECT_EQ(wide.items[0].x, kBarFirstItemX);
  EXPECT_EQ(wide.items[1].x, wide.items[0].x + wide.items[0].width);
  EXPECT_GT(wide.items[2].width, 0);
  BarLayout narrow = layoutBar(entries, 70);
  EXPECT_GT(narrow.items[0].width, 0);
  EXPECT_EQ(narrow.items[2].width, 0);
  EXPECT_EQ(hitTest(narrow.items, narrow.items[2].x + 1, 5), -1);
}

TEST(MenuLayout, TallPopupsSplitIntoColumnsAndStayInsideTheArea) {
  std::vector<MenuEntry> entries(45);
  for (size_t i = 0; i < entries.size(); ++i) entries[i].label = parseMenuLabel("1280x1024x32");
  MenuRect anchor{600, 1, 40, kBarHeight - 2};
  PopupLayout popup = layoutPopup(entries, anchor, false, 640, 499);
  EXPECT_GE(popup.frame.width, 2 * popup.columnWidth);
  EXPECT_LE(popup.frame.x + popup.frame.width, 640);
  EXPECT_LE(popup.frame.y + popup.frame.height, 499);
  for (const MenuRect& item : popup.items) {
    EXPECT_GE(item.x, popup.frame.x);
    EXPECT_LE(item.y + item.height, popup.frame.y + popup.frame.height);
  }
  // A short one hangs right under its bar item.
  std::vector<MenuEntry> few(entries.begin(), entries.begin() + 3);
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
  Canvas canvas;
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

}  // namespace
}  // namespace platform::sdl
