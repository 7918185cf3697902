/*
 * Turns a menu into a list of entries through the menu API and finds entries by mnemonic. readMenu
 * walks the positions and has parseMenuLabel split each raw caption into shown text, mnemonic
 * position and accelerator. findMnemonic works on that list alone, so it knows the menu as it was
 * last read.
 */
#include "win32/menu_model.h"

#include <cctype>

namespace platform::win32 {
namespace {

constexpr int kMaxLabel = 256;

std::string labelText(HMENU menu, int position) {
  char buffer[kMaxLabel] = {};
  int length = GetMenuStringA(menu, static_cast<UINT>(position), buffer, kMaxLabel, MF_BYPOSITION);
  return std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

}  // namespace

MenuLabel parseMenuLabel(std::string_view raw) {
  MenuLabel label;
  size_t tab = raw.find('\t');
  std::string_view text = raw.substr(0, tab);
  if (tab != std::string_view::npos) label.accelerator = std::string(raw.substr(tab + 1));
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      // The index counts characters already written, not those read: "A&&B&x" gives "A&Bx" with
      // index 3. Later marks are dropped from the text but do not move it.
      if (text[i] != '&' && label.mnemonicIndex < 0) label.mnemonicIndex = static_cast<int>(label.text.size());
    } else if (text[i] == '&') {
      continue;  // a lone "&" at the end marks nothing
    }
    label.text += text[i];
  }
  return label;
}

std::vector<MenuEntry> readMenu(HMENU menu) {
  std::vector<MenuEntry> entries;
  int count = menu ? GetMenuItemCount(menu) : -1;
  for (int i = 0; i < count; ++i) {
    UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (state == static_cast<UINT>(-1)) continue;
    MenuEntry entry;
    entry.submenu = GetSubMenu(menu, i);
    // For an item with a submenu, GetMenuState puts the submenu's item count in the bits above the
    // low byte, so eight items would read as MF_SEPARATOR (0x800).
    entry.separator = !entry.submenu && (state & MF_SEPARATOR);
    entry.grayed = (state & (MF_GRAYED | MF_DISABLED)) != 0;
    entry.checked = (state & MF_CHECKED) != 0;
    entry.columnBreak = (state & (MF_MENUBREAK | MF_MENUBARBREAK)) != 0;
    if (!entry.separator) entry.label = parseMenuLabel(labelText(menu, i));
    if (!entry.submenu && !entry.separator) entry.command = GetMenuItemID(menu, i);
    entries.push_back(std::move(entry));
  }
  return entries;
}

int findMnemonic(const std::vector<MenuEntry>& entries, UINT key, int from) {
  const int count = static_cast<int>(entries.size());
  for (int step = 0; step < count; ++step) {
    // The second modulo keeps a negative start in range: from -1 with five entries begins at 4.
    int i = ((from + step) % count + count) % count;
    const MenuEntry& e = entries[static_cast<size_t>(i)];
    if (e.separator || e.label.mnemonicIndex < 0) continue;
    auto c = static_cast<unsigned char>(e.label.text[static_cast<size_t>(e.label.mnemonicIndex)]);
    // The label's letter is raised to upper case but `key` is not, so callers pass 'A', not 'a'.
    // Greyed entries match too.
    if (static_cast<UINT>(std::toupper(c)) == key) return i;
  }
  return -1;
}

}  // namespace platform::win32
