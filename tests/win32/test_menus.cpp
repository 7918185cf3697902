// Menus and accelerators as the shell uses them.
#include "win32_fixture.h"

namespace {

using namespace win32test;
namespace pt = platform::testing;

using MenuTest = Win32Test;

TEST_F(MenuTest, LabelsStatesAndIds) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 19803, "&Screen capture\tF12");
  AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(file, MF_STRING | MF_GRAYED | MF_CHECKED, 19802, "&Exit\tAlt+F4");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");

  // One byte more than the 100 passed as the limit below, so the buffer has room to spare.
  char label[101];
  EXPECT_EQ(GetMenuStringA(bar, 0, label, 100, MF_BYPOSITION), 5);
  EXPECT_STREQ(label, "&File");
  // Lengths count the raw label, ampersand and tab included: 1 + 14 + 1 + 3 = 19 for this one.
  EXPECT_EQ(GetMenuStringA(bar, 19803, label, 100, MF_BYCOMMAND), 19);  // found in the submenu
  EXPECT_STREQ(label, "&Screen capture\tF12");
  // The limit of 6 includes the terminating null, so five characters remain and the text stops
  // just before the tab.
  EXPECT_EQ(GetMenuStringA(file, 2, label, 6, MF_BYPOSITION), 5);  // cut to the buffer
  EXPECT_STREQ(label, "&Exit");
  // A separator has no text and position 9 is past the end; both give 0, so the length alone does
  // not tell them apart.
  EXPECT_EQ(GetMenuStringA(file, 1, label, 100, MF_BYPOSITION), 0);
  EXPECT_EQ(GetMenuStringA(file, 9, label, 100, MF_BYPOSITION), 0);

  EXPECT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(GetMenuItemID(file, 0), 19803u);
  // Zero is the id the separator was appended with. It differs from the -1 that popups and
  // positions past the end give.
  EXPECT_EQ(GetMenuItemID(file, 1), 0u);                      // a separator
  EXPECT_EQ(GetMenuItemID(bar, 0), static_cast<UINT>(-1));   // a popup
  EXPECT_EQ(GetMenuItemID(file, 7), static_cast<UINT>(-1));
  EXPECT_EQ(GetSubMenu(bar, 0), file);
  EXPECT_EQ(GetSubMenu(file, 0), nullptr);

  EXPECT_EQ(GetMenuState(file, 19802, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED | MF_CHECKED));
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
  // File holds three items, separator included, so the result is 0x300 | 0x10 = 0x310.
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), (3u << 8) | MF_POPUP);  // item count in the high byte
  EXPECT_EQ(GetMenuState(bar, 4711, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_EQ(GetMenuItemCount(nullptr), -1);
}

TEST_F(MenuTest, CheckAndEnableReturnThePreviousState) {
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, 39805, "&VSync\tF4");
  // MF_UNCHECKED is 0, so a previous state of "unchecked" is distinct from the -1 given for an
  // item that is not found.
  EXPECT_EQ(CheckMenuItem(popup, 39805, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_EQ(CheckMenuItem(popup, 39805, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
  EXPECT_EQ(EnableMenuItem(popup, 39805, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  // Position 0 is the same item as command 39805, so this returns the grey set one line earlier
  // and clears it.
  EXPECT_EQ(EnableMenuItem(popup, 0, MF_BYPOSITION | MF_ENABLED), MF_GRAYED);
  // Both flags are zero: the item is back to having no state bits at all.
  EXPECT_EQ(GetMenuState(popup, 39805, MF_BYCOMMAND), static_cast<UINT>(MF_ENABLED | MF_UNCHECKED));
  // With MF_BYCOMMAND the 1 is an id, not a position, and the popup's single item has id 39805.
  EXPECT_EQ(CheckMenuItem(popup, 1, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));
  EXPECT_EQ(EnableMenuItem(popup, 1, MF_BYCOMMAND | MF_GRAYED), -1);
}

TEST_F(MenuTest, RemovedSharedPopupSurvivesTheBarsDestruction) {
  // The application's popup is shared with the shell's bar, as the shell does it.
  HMENU appMenu = CreateMenu();
  HMENU appPopup = CreatePopupMenu();
  AppendMenuA(appPopup, MF_STRING, 100, "&Help");
  AppendMenuA(appMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(appPopup), "&Extra");
  HMENU bar = CreateMenu();
  HMENU own = CreatePopupMenu();
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(own), "&Modes");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(appPopup), "&Extra");

  // By command, a popup item is named by its submenu's handle.
  ASSERT_TRUE(RemoveMenu(bar, static_cast<UINT>(reinterpret_cast<UINT_PTR>(appPopup)), MF_BYCOMMAND));
  // What is left is Modes, whose popup the bar still owns when it is destroyed next.
  EXPECT_EQ(GetMenuItemCount(bar), 1);
  ASSERT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(bar));
  EXPECT_FALSE(IsMenu(own));  // owned popups go with the menu
  // RemoveMenu detaches the item without destroying its popup, so destroying the bar no longer
  // reaches it, and appMenu can go on showing it.
  EXPECT_TRUE(IsMenu(appPopup));
  EXPECT_EQ(GetMenuItemCount(appPopup), 1);
  EXPECT_EQ(GetSubMenu(appMenu, 0), appPopup);
  EXPECT_FALSE(DestroyMenu(bar));
}

TEST_F(MenuTest, DestroyingAMenuThatStillHoldsASharedPopupDestroysIt) {
  HMENU shared = CreatePopupMenu();
  HMENU a = CreateMenu();
  HMENU b = CreateMenu();
  AppendMenuA(a, MF_POPUP, reinterpret_cast<UINT_PTR>(shared), "A");
  AppendMenuA(b, MF_POPUP, reinterpret_cast<UINT_PTR>(shared), "B");
  // Unlike in the test above, the popup was not removed first, so it goes with the first menu
  // although b still refers to it.
  DestroyMenu(a);
  EXPECT_FALSE(IsMenu(shared));
  EXPECT_EQ(GetSubMenu(b, 0), nullptr);  // a stale item, safely answered
  EXPECT_TRUE(DestroyMenu(b));
}

TEST_F(MenuTest, AppendingAnInvalidPopupFails) {
  HMENU bar = CreateMenu();
  HMENU gone = CreatePopupMenu();
  DestroyMenu(gone);
  EXPECT_FALSE(AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(gone), "X"));
  EXPECT_FALSE(AppendMenuA(gone, MF_STRING, 1, "X"));
  // A refused append leaves no item behind.
  EXPECT_EQ(GetMenuItemCount(bar), 0);
}

TEST_F(MenuTest, PickingAnItemSendsTheMenuLoopAndPostsTheCommand) {
  HWND window = makeWindow();
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, 49809, "&Full Screen\tAlt+Enter");
  AppendMenuA(popup, MF_STRING | MF_GRAYED, 39820, "&Single Buffer");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "&Modes");
  SetMenu(window, bar);
  // Remembers how much was already recorded, so that messages from creating the window and setting
  // its menu are not compared.
  size_t start = received().size();
  ASSERT_TRUE(pt::pickMenuItem(window, 49809));
  // Read before pumping: the four loop messages have already arrived, while WM_COMMAND is still
  // queued and shows up only after pumpMessages.
  std::vector<UINT> sent = messagesSince(start);
  std::vector<UINT> loop{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_EXITMENULOOP};
  EXPECT_EQ(sent, loop);
  pt::pumpMessages();
  const Received* command = lastOf(WM_COMMAND);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(LOWORD(command->wParam), 49809);
  EXPECT_EQ(HIWORD(command->wParam), 0);  // from a menu

  // An unchanged count after pumping means a refused pick does not even enter the menu loop.
  start = received().size();
  EXPECT_FALSE(pt::pickMenuItem(window, 39820));  // greyed
  EXPECT_FALSE(pt::pickMenuItem(window, 12345));  // absent
  pt::pumpMessages();
  EXPECT_EQ(received().size(), start);
}

class AcceleratorTest : public Win32Test {
 protected:
  void SetUp() override {
    Win32Test::SetUp();
    window = makeWindow();
    ShowWindow(window, SW_SHOW);
    ACCEL shellKeys[] = {
        {FALT | FVIRTKEY, VK_RETURN, 49809}, {FVIRTKEY, VK_ESCAPE, 19802}, {FVIRTKEY, VK_TAB, 19804},
        {FVIRTKEY, VK_F4, 39805},            {FVIRTKEY, VK_F5, 39810},     {FVIRTKEY, VK_F6, 39823},
        {FVIRTKEY, VK_F12, 19803},
    };
    // The count must equal the number of rows above. Rows without FALT match only while Alt, Ctrl
    // and Shift are all up.
    table = CreateAcceleratorTableA(shellKeys, 7);
    ASSERT_NE(table, nullptr);
  }
  void TearDown() override { DestroyAcceleratorTable(table); }

  // The shell's main loop: accelerators first, then translate and dispatch.
  std::vector<WORD> runLoop() {
    // Drains the queue and returns the low words of the WM_COMMANDs the window received, in order.
    // The hook collects them whether they come during TranslateAcceleratorA or through
    // DispatchMessageA.
    std::vector<WORD> commands;
    hook() = [&](HWND, UINT m, WPARAM w, LPARAM) {
      if (m == WM_COMMAND) commands.push_back(LOWORD(w));
      return false;
    };
    MSG msg;
    // PeekMessageA returns false on an empty queue, which ends the loop; GetMessageA would wait
    // there.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // A key turned into a command stops here; passing it on would give the window the keystroke
      // as well.
      if (TranslateAcceleratorA(window, table, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // The hook holds a reference to the local vector, so it must be gone before this function
    // returns.
    hook() = nullptr;
    return commands;
  }

  HWND window = nullptr;
  HACCEL table = nullptr;
};

TEST_F(AcceleratorTest, TheSevenShellKeysBecomeTheirCommands) {
  struct Case {
    UINT modifier;
    UINT key;
    WORD command;
  } cases[] = {{VK_MENU, VK_RETURN, 49809}, {0, VK_ESCAPE, 19802}, {0, VK_TAB, 19804}, {0, VK_F4, 39805},
               {0, VK_F5, 39810},           {0, VK_F6, 39823},     {0, VK_F12, 19803}};
  // Each round empties the queue, so a size of 1 shows that press and release together give one
  // command, not two.
  for (const Case& c : cases) {
    if (c.modifier)
      pt::pressKeyWith(c.modifier, c.key);
    else
      pt::pressKey(c.key);
    std::vector<WORD> commands = runLoop();
    ASSERT_EQ(commands.size(), 1u) << "key " << c.key;
    EXPECT_EQ(commands[0], c.command);
  }
}

TEST_F(AcceleratorTest, ModifiersMustMatchExactly) {
  pt::pressKey(VK_RETURN);                   // Enter without Alt
  pt::pressKeyWith(VK_CONTROL, VK_F5);       // Ctrl+F5 is not F5
  pt::pressKeyWith(VK_MENU, VK_ESCAPE);      // Alt+Escape is not Escape
  // One run covers all three keys, since they were queued together.
  EXPECT_TRUE(runLoop().empty());
}

TEST_F(AcceleratorTest, AGreyedMenuItemTakesTheKeyButSendsNothing) {
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING | MF_GRAYED, 39810, "&Z Buffer\tF5");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "&Buffering");
  // The window's menu is what links the key to the grey state: F5 maps to 39810 in the table, and
  // the item with that id sits in a popup of this bar. The "F5" in the label is only text.
  SetMenu(window, bar);
  pt::pressKey(VK_F5);
  EXPECT_TRUE(runLoop().empty());
  // Only the item's state changes; the same key and table now produce the command.
  EnableMenuItem(popup, 39810, MF_BYCOMMAND | MF_ENABLED);
  pt::pressKey(VK_F5);
  EXPECT_EQ(runLoop(), std::vector<WORD>{39810});
}

TEST_F(AcceleratorTest, CopyReportsTheCountAndCopiesAtMostWhatFits) {
  // A null destination asks for the number of entries without copying.
  EXPECT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 7);
  ACCEL copy[3] = {};
  EXPECT_EQ(CopyAcceleratorTableA(table, copy, 3), 3);
  // Entries keep the order they were created in, so the third is Tab.
  EXPECT_EQ(copy[2].key, VK_TAB);
  EXPECT_EQ(copy[2].cmd, 19804);
  EXPECT_EQ(copy[0].fVirt, FALT | FVIRTKEY);
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  EXPECT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 0);
  // The table is already destroyed, so TearDown must not be left holding its old handle.
  table = nullptr;
  // A table of zero entries is refused, whatever the array holds.
  EXPECT_EQ(CreateAcceleratorTableA(copy, 0), nullptr);
}

}  // namespace
