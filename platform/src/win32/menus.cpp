// Menus as real objects: a menu owns its items; a popup item refers to a submenu,
// which may be shared between menus. Destroying a menu destroys the submenus still
// attached to it, so a shared popup survives only if it was removed first. Every
// change is announced to the menu bar in use (menu_bar.cpp), which shows it.
#include <algorithm>
#include <cstring>
#include <set>

#include "win32/wm.h"

namespace platform::win32 {
namespace {

constexpr int kMaxMenuDepth = 32;  // a menu appended into itself must not loop forever
// buildItem() stores only these two sets, so addressing flags such as MF_BYPOSITION never end up
// in an item.
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT | MF_MENUBARBREAK |
                            MF_MENUBREAK | MF_HELP;
constexpr UINT kTypeBits = MF_SEPARATOR | MF_POPUP | MF_BITMAP | MF_OWNERDRAW;

// Names an item by owner and position, which inserting and erasing need. A null menu means not
// found. The pointer from item() goes stale once the owner's item list changes.
struct ItemRef {
  Menu* menu = nullptr;
  size_t index = 0;
  MenuItem* item() const { return menu ? &menu->items[index] : nullptr; }
};

// A popup item has no number of its own and answers to its submenu's handle, cut to 32 bits.
// Separators never match, so a search for 0 does not stop at one.
bool matchesCommand(const MenuItem& item, UINT command) {
  if (item.flags & MF_POPUP) return static_cast<UINT>(reinterpret_cast<uintptr_t>(item.submenu)) == command;
  if (item.flags & MF_SEPARATOR) return false;
  return static_cast<UINT>(item.id) == command;
}

// Tests an item, then its whole submenu, then the next item, so a match inside an earlier popup
// beats a later one at the top level. The result names the menu that really holds the item, which
// may be a nested one.
ItemRef findByCommand(HMENU handle, UINT command, int depth) {
  Menu* menu = findMenu(handle);
  if (!menu || depth > kMaxMenuDepth) return {};
  for (size_t i = 0; i < menu->items.size(); ++i) {
    if (matchesCommand(menu->items[i], command)) return ItemRef{menu, i};
    if (menu->items[i].flags & MF_POPUP) {
      ItemRef inner = findByCommand(menu->items[i].submenu, command, depth + 1);
      if (inner.menu) return inner;
    }
  }
  return {};
}

// A position counts in the given menu alone, while a command is sought through its submenus too.
// MF_BYCOMMAND is zero, so a missing MF_BYPOSITION means by command.
ItemRef findItem(HMENU handle, UINT item, UINT flags) {
  if (flags & MF_BYPOSITION) {
    Menu* menu = findMenu(handle);
    if (!menu || item >= menu->items.size()) return {};
    return ItemRef{menu, item};
  }
  return findByCommand(handle, item, 0);
}

HMENU createMenu(bool popup) {
  HMENU handle = toHandle<HMENU>(newHandleValue());
  state().menus[handleValue(handle)] = Menu{popup, {}};
  return handle;
}

// Fails only when a popup item names no live menu. Text is copied just for string items, since
// bitmap and owner-drawn items pass something other than a string there. A plain item with null
// text becomes a separator.
bool buildItem(UINT flags, UINT_PTR idOrPopup, LPCSTR text, MenuItem& item) {
  item.flags = flags & (kStateBits | kTypeBits);
  if (flags & MF_POPUP) {
    item.submenu = reinterpret_cast<HMENU>(idOrPopup);
    if (!findMenu(item.submenu)) return false;
  } else {
    item.id = idOrPopup;
  }
  if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) item.text = text;
  if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_POPUP)) && !text) item.flags |= MF_SEPARATOR;
  return true;
}

// `visited` ends the recursion when menus contain each other or share a popup.
void destroyTree(HMENU handle, std::set<uintptr_t>& visited) {
  if (!visited.insert(handleValue(handle)).second) return;
  auto& menus = state().menus;
  auto it = menus.find(handleValue(handle));
  if (it == menus.end()) return;
  // The handles are copied out first because the erase frees the item list, and the recursion
  // erases further menus.
  std::vector<HMENU> submenus;
  for (const MenuItem& item : it->second.items)
    if (item.flags & MF_POPUP) submenus.push_back(item.submenu);
  menus.erase(it);
  for (HMENU sub : submenus) destroyTree(sub, visited);
}

}  // namespace

// Also the test for a live handle: null and destroyed menus both give null.
Menu* findMenu(HMENU menu) {
  if (!menu) return nullptr;
  auto& menus = state().menus;
  auto it = menus.find(handleValue(menu));
  return it == menus.end() ? nullptr : &it->second;
}

MenuItem* findMenuCommand(HMENU menu, UINT command) { return findByCommand(menu, command, 0).item(); }

void destroyMenuTree(HMENU menu) {
  std::set<uintptr_t> visited;
  destroyTree(menu, visited);
}

}  // namespace platform::win32

using namespace platform::win32;

HMENU WINAPI CreateMenu(void) { return createMenu(false); }
HMENU WINAPI CreatePopupMenu(void) { return createMenu(true); }

BOOL WINAPI DestroyMenu(HMENU menu) {
  menusChanged();
  if (!findMenu(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  destroyMenuTree(menu);
  return TRUE;
}

BOOL WINAPI IsMenu(HMENU menu) { return findMenu(menu) != nullptr; }

BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  menusChanged();
  Menu* m = findMenu(menu);
  MenuItem item;
  if (!m || !buildItem(flags, idOrPopup, text, item)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  findMenu(menu)->items.push_back(std::move(item));
  return TRUE;
}

BOOL WINAPI InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  menusChanged();
  MenuItem item;
  if (!findMenu(menu) || !buildItem(flags, idOrPopup, text, item)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (flags & MF_BYPOSITION) {
    Menu* m = findMenu(menu);
    // Position 0xFFFFFFFF on a menu of 3 items becomes 3.
    size_t at = std::min<size_t>(position, m->items.size());  // past the end appends
    m->items.insert(m->items.begin() + static_cast<ptrdiff_t>(at), std::move(item));
    return TRUE;
  }
  // By command, the new item goes in front of the match and into the menu holding it, even when
  // that is a submenu of `menu`.
  ItemRef ref = findByCommand(menu, position, 0);
  if (!ref.menu) return FALSE;
  ref.menu->items.insert(ref.menu->items.begin() + static_cast<ptrdiff_t>(ref.index), std::move(item));
  return TRUE;
}

// Without a buffer the result is the full length. Otherwise one byte is kept for the terminator:
// "&File" with maxCount 4 stores "&Fi" and returns 3.
int WINAPI GetMenuStringA(HMENU menu, UINT id, LPSTR buffer, int maxCount, UINT flags) {
  MenuItem* item = findItem(menu, id, flags).item();
  if (!item) return 0;
  if (!buffer || maxCount <= 0) return static_cast<int>(item->text.size());
  size_t count = std::min(item->text.size(), static_cast<size_t>(maxCount) - 1);
  std::memcpy(buffer, item->text.data(), count);
  buffer[count] = 0;
  return static_cast<int>(count);
}

UINT WINAPI GetMenuState(HMENU menu, UINT id, UINT flags) {
  MenuItem* item = findItem(menu, id, flags).item();
  if (!item) return static_cast<UINT>(-1);
  if (item->flags & MF_POPUP) {
    Menu* sub = findMenu(item->submenu);
    // The count is capped at 255 to fit the byte above the flags. A greyed popup with 3 items
    // gives 0x0311: 3 << 8, MF_POPUP 0x10 and MF_GRAYED 0x01.
    UINT count = sub ? static_cast<UINT>(std::min<size_t>(sub->items.size(), 0xFF)) : 0;
    return (count << 8) | ((item->flags | MF_POPUP) & 0xFF);
  }
  return item->flags;
}

// Popups and bad positions give -1, separators 0, whatever id they were added with.
UINT WINAPI GetMenuItemID(HMENU menu, int position) {
  if (position < 0) return static_cast<UINT>(-1);
  MenuItem* item = findItem(menu, static_cast<UINT>(position), MF_BYPOSITION).item();
  if (!item || (item->flags & MF_POPUP)) return static_cast<UINT>(-1);
  if (item->flags & MF_SEPARATOR) return 0;
  return static_cast<UINT>(item->id);
}

int WINAPI GetMenuItemCount(HMENU menu) {
  Menu* m = findMenu(menu);
  if (!m) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return static_cast<int>(m->items.size());
}

HMENU WINAPI GetSubMenu(HMENU menu, int position) {
  if (position < 0) return nullptr;
  MenuItem* item = findItem(menu, static_cast<UINT>(position), MF_BYPOSITION).item();
  // A shared submenu may have been destroyed through another menu while this item still holds its
  // handle, so the handle is checked again.
  if (!item || !(item->flags & MF_POPUP) || !findMenu(item->submenu)) return nullptr;
  return item->submenu;
}

// `check` carries both the way to find the item and the new state. The result is the old
// MF_CHECKED bit, or -1 when no item was found.
DWORD WINAPI CheckMenuItem(HMENU menu, UINT id, UINT check) {
  menusChanged();
  MenuItem* item = findItem(menu, id, check).item();
  if (!item) return static_cast<DWORD>(-1);
  DWORD previous = item->flags & MF_CHECKED;
  if (check & MF_CHECKED)
    item->flags |= MF_CHECKED;
  else
    item->flags &= ~MF_CHECKED;
  return previous;
}

// Replaces both bits at once: a greyed item given MF_DISABLED returns MF_GRAYED and is then only
// disabled. MF_ENABLED is zero and clears both.
BOOL WINAPI EnableMenuItem(HMENU menu, UINT id, UINT enable) {
  menusChanged();
  MenuItem* item = findItem(menu, id, enable).item();
  if (!item) return -1;
  BOOL previous = static_cast<BOOL>(item->flags & (MF_GRAYED | MF_DISABLED));
  item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return previous;
}

// Detaches the item only. A submenu stays alive, and the caller can attach it elsewhere or must
// destroy it.
BOOL WINAPI RemoveMenu(HMENU menu, UINT id, UINT flags) {
  menusChanged();
  ItemRef ref = findItem(menu, id, flags);
  if (!ref.menu) return FALSE;
  ref.menu->items.erase(ref.menu->items.begin() + static_cast<ptrdiff_t>(ref.index));
  return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU menu, UINT id, UINT flags) {
  menusChanged();
  ItemRef ref = findItem(menu, id, flags);
  if (!ref.menu) return FALSE;
  // Read before the erase, after which the same index would mean the next item. The submenu is
  // destroyed last because its tree could contain ref.menu itself.
  HMENU sub = (ref.item()->flags & MF_POPUP) ? ref.item()->submenu : nullptr;
  ref.menu->items.erase(ref.menu->items.begin() + static_cast<ptrdiff_t>(ref.index));
  if (sub) destroyMenuTree(sub);
  return TRUE;
}

// A null menu takes the bar away. The previous menu is not destroyed and stays with the caller.
// Child windows are refused, and GetMenu() reports none for them.
BOOL WINAPI SetMenu(HWND window, HMENU menu) {
  WindowRef w = findWindow(window);
  if (!w || (w->style & WS_CHILD) || (menu && !findMenu(menu))) {
    SetLastError(w ? ERROR_INVALID_MENU_HANDLE : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  w->menu = menu;
  // The outer rectangle stays; the client area gives or takes the menu bar's room.
  placeWindow(window, nullptr, 0, 0, 0, 0,
              SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

HMENU WINAPI GetMenu(HWND window) {
  WindowRef w = findWindow(window);
  return (w && !(w->style & WS_CHILD)) ? w->menu : nullptr;
}

BOOL WINAPI DrawMenuBar(HWND window) {
  menusChanged();
  WindowRef w = findWindow(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A bar that appeared, vanished (its menu destroyed) or changed is laid out again.
  placeWindow(window, nullptr, 0, 0, 0, 0,
              SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}
