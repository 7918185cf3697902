// Where the menu bar's items and the open popups lie, in pixels from the top-left of
// the window's menu bar (the area is the bar and the client area under it). The bar
// runs across the top, as many items as fit: one that does not fit hides every item
// after it. A popup hangs under its bar item (never over it) or beside its parent
// item, moved to stay inside the area, and a popup too tall for the room is split
// into columns of even height.
#pragma once

#include <vector>

#include "win32/menu_model.h"

namespace platform::win32 {

struct MenuRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

namespace menu_metrics {
constexpr int kBarHeight = 19;      // as the window manager lays the frame out
constexpr int kBarItemPadding = 6;  // each side of a bar label
constexpr int kBarFirstItemX = 1;
constexpr int kItemHeight = 16;
constexpr int kSeparatorHeight = 8;
constexpr int kPopupBorder = 3;
constexpr int kCheckColumn = 18;     // left of the labels: the check mark
constexpr int kArrowColumn = 16;     // right of the accelerators: the submenu arrow
constexpr int kAcceleratorGap = 18;  // between the longest label and the accelerators
constexpr int kShadow = 2;
}  // namespace menu_metrics

struct BarLayout {
  std::vector<MenuRect> items;  // one per entry; items that do not fit have width 0
};

struct PopupLayout {
  MenuRect frame;               // the popup with its border, in area coordinates
  std::vector<MenuRect> items;  // one per entry, in area coordinates
  int labelWidth = 0;           // widest label of a column (for the accelerator column)
  int columnWidth = 0;
};

BarLayout layoutBar(const std::vector<MenuEntry>& entries, int areaWidth);
// A popup whose top-left would be (x, y), placed inside areaWidth x areaHeight. With
// `besideParent` the popup opens right of `anchor` (left when there is no room), else
// below it.
PopupLayout layoutPopup(const std::vector<MenuEntry>& entries, const MenuRect& anchor, bool besideParent, int areaWidth,
                        int areaHeight);
// Index of the rectangle under (x, y), -1 for none.
int hitTest(const std::vector<MenuRect>& rects, int x, int y);

}  // namespace platform::win32
