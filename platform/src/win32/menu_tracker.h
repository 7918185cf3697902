// The menu bar's behaviour: which item is highlighted, which popups are open, and
// what the window hears about it. Opened by the mouse, by Alt (pressed and released
// alone) or F10, or by Alt and an item's mnemonic; driven by the arrow keys, Return,
// Escape and mnemonics. The window is told as Windows tells it: the menu loop is
// entered once (WM_ENTERMENULOOP, WM_INITMENU), each popup is announced as it opens
// (WM_INITMENUPOPUP), the loop is left (WM_EXITMENULOOP), and only then the picked
// command follows (WM_COMMAND). Works in menu pixels (menu_layout.h).
#pragma once

#include <vector>

#include "win32/menu_layout.h"
#include "win32/menu_model.h"

namespace platform::win32 {

class MenuHost {
 public:
  virtual void enterMenuLoop(HMENU bar) = 0;
  virtual void initPopup(HMENU popup, int position) = 0;
  virtual void exitMenuLoop() = 0;
  virtual void command(UINT id) = 0;

 protected:
  ~MenuHost() = default;
};

struct OpenPopup {
  HMENU menu = nullptr;
  std::vector<MenuEntry> entries;
  PopupLayout layout;
  int selected = -1;
};

class MenuTracker {
 public:
  explicit MenuTracker(MenuHost& host) : host_(host) {}

  // The bar to show (null: none) and the room the menus may use, in menu pixels.
  void setMenu(HMENU bar);
  void setArea(int width, int height);
  // Reads the bar again (after the program rebuilt or redrew it).
  void refresh();

  bool active() const { return mode_ != Mode::Closed; }
  bool popupOpen() const { return !popups_.empty(); }

  void altTapped();           // Alt alone or F10: opens the bar, or closes it
  bool altMnemonic(UINT vk);  // Alt + letter: opens that bar item's popup
  bool keyDown(UINT vk);      // while active: true when the menu used the key
  bool mouseMove(int x, int y);
  bool mouseDown(int x, int y);
  bool mouseUp(int x, int y);
  void cancel();  // closes without a command (the window lost the focus)
  // Opens the bar and each popup on the way to the item with this command number and
  // picks it, as a user would; false, with nothing sent, when there is no such item
  // or it is greyed.
  bool pickCommand(UINT id);

  const std::vector<MenuEntry>& barEntries() const { return bar_; }
  const BarLayout& barLayout() const { return barLayout_; }
  int barHighlight() const { return mode_ == Mode::Closed ? -1 : barIndex_; }
  const std::vector<OpenPopup>& popups() const { return popups_; }

 private:
  enum class Mode { Closed, Bar, Popup };

  void enter();
  void close();
  void pick(UINT id);
  void openBarPopup(int index, bool selectFirst);
  void openChild(bool selectFirst);
  void moveBar(int step);
  void moveSelection(OpenPopup& popup, int step);
  bool popupKey(UINT vk);
  bool barKey(UINT vk);
  bool activate(OpenPopup& popup, int index);
  int popupAt(int x, int y) const;
  bool findPath(HMENU menu, UINT id, std::vector<int>& path, int depth) const;

  MenuHost& host_;
  HMENU menu_ = nullptr;
  int areaWidth_ = 0;
  int areaHeight_ = 0;
  std::vector<MenuEntry> bar_;
  BarLayout barLayout_;
  Mode mode_ = Mode::Closed;
  int barIndex_ = -1;
  std::vector<OpenPopup> popups_;
  bool pressedOnBar_ = false;
};

}  // namespace platform::win32
