// A menu as the menu bar shows it, read through the menu API each time it is drawn,
// so check marks and greyed items are always those of the moment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32.h"

namespace platform::win32 {

struct MenuLabel {
  std::string text;         // "&" marks removed ("&&" gives one "&"), up to the tab
  int mnemonicIndex = -1;   // the underlined character of `text`, -1 for none
  std::string accelerator;  // what follows a tab, shown right-aligned
};

struct MenuEntry {
  MenuLabel label;
  UINT command = 0;
  HMENU submenu = nullptr;
  bool separator = false;
  bool grayed = false;
  bool checked = false;
  bool columnBreak = false;  // MF_MENUBREAK / MF_MENUBARBREAK: starts a new column

  bool selectable() const { return !separator && !grayed; }
};

MenuLabel parseMenuLabel(std::string_view raw);
// The items of `menu` in order; empty for a menu that does not exist.
std::vector<MenuEntry> readMenu(HMENU menu);
// The first entry at or after `from` (wrapping) whose mnemonic is `key` ('A'..'Z',
// '0'..'9'), -1 when none.
int findMnemonic(const std::vector<MenuEntry>& entries, UINT key, int from = 0);

}  // namespace platform::win32
