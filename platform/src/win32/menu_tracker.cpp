/*
 * Turns keys, mouse events and scripted command numbers into a highlighted bar item and a stack of
 * open popups. mode_ decides who gets a key: nobody when Closed, the bar in Bar, the last entry of
 * popups_ in Popup, with its parents before it. Popups are added by openBarPopup() and
 * openChild(), and commands leave through pick(), which closes the menu first. A caller must run
 * enter() before openBarPopup(), because openBarPopup() sets the mode without telling the host
 * that the loop began. One index serves an entry and its layout rectangle, so both lists must keep
 * the same length.
 */
#include "win32/menu_tracker.h"

namespace platform::win32 {

// Closes before menu_ changes, so the open popups of the old bar never mix with the new one.
// Setting the same bar again leaves an open menu up and only rereads it.
void MenuTracker::setMenu(HMENU bar) {
  if (bar != menu_ && active()) close();
  menu_ = bar;
  refresh();
}

void MenuTracker::setArea(int width, int height) {
  // An unchanged size must return here, or a repeated call would close the menu under the user.
  if (width == areaWidth_ && height == areaHeight_) return;
  areaWidth_ = width;
  areaHeight_ = height;
  if (active()) close();
  refresh();
}

void MenuTracker::refresh() {
  bar_ = IsMenu(menu_) ? readMenu(menu_) : std::vector<MenuEntry>{};
  barLayout_ = layoutBar(bar_, areaWidth_);
  // The highlighted item may have gone with a shorter bar. A barIndex_ of -1 passes the test.
  if (barIndex_ >= static_cast<int>(bar_.size())) close();
  for (OpenPopup& popup : popups_) {
    if (!IsMenu(popup.menu)) {
      close();
      return;
    }
    // Marks and greying change while a popup is open; its shape does not.
    std::vector<MenuEntry> fresh = readMenu(popup.menu);
    // A changed count keeps the old entries, since layout.items was made for them and hit tests
    // index both lists.
    if (fresh.size() == popup.entries.size()) popup.entries = std::move(fresh);
  }
}

// ---- opening and closing ---------------------------------------------------

void MenuTracker::enter() {
  if (mode_ != Mode::Closed) return;
  mode_ = Mode::Bar;
  host_.enterMenuLoop(menu_);
}

// Resets all state before telling the host, so a call back into the tracker from exitMenuLoop()
// finds it closed. A second close() does nothing, which keeps enter and exit calls paired.
void MenuTracker::close() {
  if (mode_ == Mode::Closed) return;
  mode_ = Mode::Closed;
  popups_.clear();
  barIndex_ = -1;
  pressedOnBar_ = false;
  host_.exitMenuLoop();
}

void MenuTracker::cancel() { close(); }

// `id` is passed by value because callers hand over a field of an entry that close() may free.
void MenuTracker::pick(UINT id) {
  close();
  host_.command(id);
}

// Replaces whatever popups are open. A greyed item or one without a submenu is only highlighted,
// with the mode back at Bar.
void MenuTracker::openBarPopup(int index, bool selectFirst) {
  popups_.clear();
  barIndex_ = index;
  mode_ = Mode::Bar;
  const MenuEntry& item = bar_[static_cast<size_t>(index)];
  if (!item.submenu || item.grayed) return;
  mode_ = Mode::Popup;
  // The host is told before readMenu(), so changes the program makes to the popup in reply are
  // shown.
  host_.initPopup(item.submenu, index);
  OpenPopup popup;
  popup.menu = item.submenu;
  popup.entries = readMenu(item.submenu);
  popup.layout =
      layoutPopup(popup.entries, barLayout_.items[static_cast<size_t>(index)], false, areaWidth_, areaHeight_);
  popups_.push_back(std::move(popup));
  if (selectFirst) moveSelection(popups_.back(), 1);
}

// Opens the submenu of the last popup's selected entry; a greyed one stays shut. `parent` and
// `item` point into popups_, so neither may be used after the push_back below.
void MenuTracker::openChild(bool selectFirst) {
  OpenPopup& parent = popups_.back();
  if (parent.selected < 0) return;
  const MenuEntry& item = parent.entries[static_cast<size_t>(parent.selected)];
  if (!item.submenu || item.grayed) return;
  host_.initPopup(item.submenu, parent.selected);
  OpenPopup child;
  child.menu = item.submenu;
  child.entries = readMenu(item.submenu);
  child.layout = layoutPopup(child.entries, parent.layout.items[static_cast<size_t>(parent.selected)], true, areaWidth_,
                             areaHeight_);
  popups_.push_back(std::move(child));
  if (selectFirst) moveSelection(popups_.back(), 1);
}

// ---- keyboard --------------------------------------------------------------

void MenuTracker::altTapped() {
  if (active()) {
    close();
    return;
  }
  if (bar_.empty()) return;
  enter();
  barIndex_ = 0;
}

// An item with zero width has no place on the bar and is refused, leaving the key to the caller.
bool MenuTracker::altMnemonic(UINT vk) {
  int index = findMnemonic(bar_, vk);
  if (index < 0 || barLayout_.items[static_cast<size_t>(index)].width == 0) return false;
  enter();
  openBarPopup(index, true);
  return true;
}

void MenuTracker::moveBar(int step) {
  const int count = static_cast<int>(bar_.size());
  if (count == 0) return;
  int index = barIndex_;
  // Wraps at both ends and skips items of zero width: with 4 items, a step of 1 from 3 gives 4 % 4
  // = 0. The count bounds the loop when no item has a width.
  for (int tries = 0; tries < count; ++tries) {
    index = ((index + step) % count + count) % count;
    if (barLayout_.items[static_cast<size_t>(index)].width > 0) break;
  }
  if (mode_ == Mode::Popup)
    openBarPopup(index, true);
  else
    barIndex_ = index;
}

// Skips separators but stops on greyed entries. With nothing selected, a step down goes from -1 to
// 0; a step up starts from 0 instead, so that with 3 entries (-1 % 3 + 3) % 3 = 2 selects the
// last. A popup of separators alone keeps its selection.
void MenuTracker::moveSelection(OpenPopup& popup, int step) {
  const int count = static_cast<int>(popup.entries.size());
  int index = popup.selected < 0 && step < 0 ? 0 : popup.selected;
  for (int tries = 0; tries < count; ++tries) {
    index = ((index + step) % count + count) % count;
    if (!popup.entries[static_cast<size_t>(index)].separator) {
      popup.selected = index;
      return;
    }
  }
}

// `popup` must be the last one open, since openChild() works on popups_.back(). A pick empties
// popups_, so the reference is dead afterwards.
bool MenuTracker::activate(OpenPopup& popup, int index) {
  popup.selected = index;
  const MenuEntry& item = popup.entries[static_cast<size_t>(index)];
  if (item.submenu) {
    openChild(true);
    return true;
  }
  if (item.selectable()) pick(item.command);
  return true;
}

bool MenuTracker::barKey(UINT vk) {
  switch (vk) {
    case VK_LEFT: moveBar(-1); return true;
    case VK_RIGHT: moveBar(1); return true;
    case VK_DOWN:
    case VK_UP:
    case VK_RETURN: {
      if (barIndex_ < 0) return true;
      const MenuEntry& item = bar_[static_cast<size_t>(barIndex_)];
      if (item.submenu)
        openBarPopup(barIndex_, true);
      else if (item.selectable() && vk == VK_RETURN)
        pick(item.command);
      return true;
    }
    case VK_ESCAPE:
    case VK_F10:
    case VK_MENU: close(); return true;
    default: {
      int index = findMnemonic(bar_, vk);
      if (index >= 0) openBarPopup(index, true);
      return true;  // the menu owns the keyboard while it is up
    }
  }
}

bool MenuTracker::popupKey(UINT vk) {
  OpenPopup& top = popups_.back();
  switch (vk) {
    case VK_UP: moveSelection(top, -1); return true;
    case VK_DOWN: moveSelection(top, 1); return true;
    case VK_RIGHT:
      if (top.selected >= 0 && top.entries[static_cast<size_t>(top.selected)].submenu)
        openChild(true);
      else
        moveBar(1);
      return true;
    case VK_LEFT:
      if (popups_.size() > 1)
        popups_.pop_back();
      else
        moveBar(-1);
      return true;
    case VK_RETURN:
      if (top.selected >= 0) activate(top, top.selected);
      return true;
    case VK_ESCAPE:
      if (popups_.size() > 1) {
        popups_.pop_back();
      } else {
        // Drops the popup without close(): the menu loop goes on and barIndex_ keeps its
        // highlight.
        popups_.clear();
        mode_ = Mode::Bar;
      }
      return true;
    case VK_F10:
    case VK_MENU: close(); return true;
    default: {
      int index = findMnemonic(top.entries, vk, top.selected + 1);
      if (index >= 0) activate(top, index);
      return true;
    }
  }
}

bool MenuTracker::keyDown(UINT vk) {
  if (!active()) return false;
  // popupKey() needs a last popup, and openBarPopup() sets Mode::Popup before the host call but
  // adds the popup after it. A key arriving in between goes to the bar.
  return mode_ == Mode::Popup && !popups_.empty() ? popupKey(vk) : barKey(vk);
}

// ---- mouse -----------------------------------------------------------------

int MenuTracker::popupAt(int x, int y) const {
  // Searches from the deepest popup up, so a child wins where it overlaps its parent.
  for (int i = static_cast<int>(popups_.size()) - 1; i >= 0; --i)
    if (popups_[static_cast<size_t>(i)].layout.frame.contains(x, y)) return i;
  return -1;
}

// Returns true when the highlight or the open popups changed. Hovering over the bar switches
// popups only once one is open.
bool MenuTracker::mouseMove(int x, int y) {
  if (!active()) return false;
  int barItem = hitTest(barLayout_.items, x, y);
  if (barItem >= 0) {
    if (mode_ == Mode::Popup && barItem != barIndex_) {
      openBarPopup(barItem, false);
      return true;
    }
    return false;
  }
  int level = popupAt(x, y);
  if (level < 0) return false;
  OpenPopup& popup = popups_[static_cast<size_t>(level)];
  int item = hitTest(popup.layout.items, x, y);
  // Coming back to the entry whose child is open changes nothing, so that child stays.
  if (item < 0 || item == popup.selected) return false;
  // Another entry at this level closes the deeper popups first; openChild() then adds to the right
  // parent.
  popups_.resize(static_cast<size_t>(level) + 1);
  popups_.back().selected = item;
  if (popups_.back().entries[static_cast<size_t>(item)].submenu) openChild(false);
  return true;
}

bool MenuTracker::mouseDown(int x, int y) {
  int barItem = hitTest(barLayout_.items, x, y);
  if (barItem >= 0) {
    if (mode_ == Mode::Popup && barItem == barIndex_) {
      close();  // a second click on the open item puts the menu away
      return true;
    }
    enter();
    openBarPopup(barItem, false);
    pressedOnBar_ = true;  // a command right on the bar is picked on release
    return true;
  }
  if (!active()) return false;
  if (popupAt(x, y) < 0) close();  // a click elsewhere only closes the menu
  return true;
}

bool MenuTracker::mouseUp(int x, int y) {
  // Releasing the button on empty space, a separator or a submenu entry leaves the menu open, so a
  // popup opened by a click survives the release.
  if (!active()) return false;
  bool fromBar = pressedOnBar_;
  pressedOnBar_ = false;
  int barItem = hitTest(barLayout_.items, x, y);
  if (barItem >= 0) {
    const MenuEntry& item = bar_[static_cast<size_t>(barItem)];
    if (fromBar && !item.submenu && item.selectable() && barItem == barIndex_) pick(item.command);
    return true;
  }
  int level = popupAt(x, y);
  if (level < 0) return true;
  OpenPopup& popup = popups_[static_cast<size_t>(level)];
  int item = hitTest(popup.layout.items, x, y);
  if (item < 0) return true;
  const MenuEntry& entry = popup.entries[static_cast<size_t>(item)];
  if (!entry.submenu && entry.selectable()) pick(entry.command);
  return true;
}

// ---- scripted picks --------------------------------------------------------

bool MenuTracker::findPath(HMENU menu, UINT id, std::vector<int>& path, int depth) const {
  if (depth > 16) return false;  // a menu inside itself
  std::vector<MenuEntry> entries = readMenu(menu);
  for (size_t i = 0; i < entries.size(); ++i) {
    const MenuEntry& e = entries[i];
    if (e.grayed) continue;
    path.push_back(static_cast<int>(i));
    if (e.submenu ? findPath(e.submenu, id, path, depth + 1) : (!e.separator && e.command == id)) return true;
    path.pop_back();
  }
  return false;
}

bool MenuTracker::pickCommand(UINT id) {
  std::vector<int> path;
  if (!IsMenu(menu_) || !findPath(menu_, id, path, 0)) return false;
  close();
  refresh();
  enter();
  const int barItem = path[0];
  if (path.size() == 1) {  // a command right on the bar
    barIndex_ = barItem;
    pick(id);
    return true;
  }
  openBarPopup(barItem, false);
  // Opens the levels between bar and target. For {1, 3, 0} the bar opens popup 1, one pass opens
  // the child at 3, and two popups plus one equals the path's three steps, so entry 0 is
  // activated.
  for (size_t level = 1; level + 1 < path.size() && !popups_.empty(); ++level) {
    popups_.back().selected = path[level];
    openChild(false);
  }
  if (popups_.size() + 1 != path.size() ||
      static_cast<size_t>(path.back()) >= popups_.back().entries.size()) {  // the program changed the menu on the way
    close();
    return false;
  }
  activate(popups_.back(), path.back());
  return true;
}

}  // namespace platform::win32
