#include "win32/menu_layout.h"

#include <algorithm>

#include "win32/menu_font.h"

namespace platform::win32 {

using namespace menu_metrics;

BarLayout layoutBar(const std::vector<MenuEntry>& entries, int areaWidth) {
  BarLayout bar;
  int x = kBarFirstItemX;
  bool full = false;
  for (const MenuEntry& e : entries) {
    int width = menu_font::textWidth(e.label.text) + 2 * kBarItemPadding;
    // One row of items, as wide as the window lets it be. Once one does not fit,
    // neither does anything after it: a shorter later item must not jump the gap.
    if (full || x + width > areaWidth) {
      full = true;
      width = 0;
    }
    bar.items.push_back(MenuRect{x, 1, width, kBarHeight - 2});
    x += width;
  }
  return bar;
}

namespace {

int entryHeight(const MenuEntry& e) { return e.separator ? kSeparatorHeight : kItemHeight; }

struct Columns {
  std::vector<int> columnOf;  // per entry
  int count = 1;
  int tallest = 0;  // inner height of the tallest column
};

// Fills columns up to `limit` rows each; explicit column breaks always start one.
Columns fillColumns(const std::vector<MenuEntry>& entries, int limit) {
  Columns c;
  int y = 0;
  for (const MenuEntry& e : entries) {
    int h = entryHeight(e);
    bool full = y > 0 && y + h > limit;
    if ((e.columnBreak || full) && y > 0) {
      ++c.count;
      y = 0;
    }
    c.columnOf.push_back(c.count - 1);
    y += h;
    c.tallest = std::max(c.tallest, y);
  }
  return c;
}

// The fewest columns that fit in `room` rows, of even height: a long menu split in
// two gives two halves, not a full column and a column of one.
Columns splitColumns(const std::vector<MenuEntry>& entries, int room) {
  int total = 0;
  for (const MenuEntry& e : entries) total += entryHeight(e);
  Columns fewest = fillColumns(entries, room);
  if (fewest.count == 1) return fewest;
  const int n = fewest.count;
  Columns even = fillColumns(entries, std::min(room, (total + n - 1) / n + kItemHeight - 1));
  return even.count <= n ? even : fewest;
}

}  // namespace

PopupLayout layoutPopup(const std::vector<MenuEntry>& entries, const MenuRect& anchor, bool besideParent, int areaWidth,
                        int areaHeight) {
  PopupLayout p;
  int accelWidth = 0;
  for (const MenuEntry& e : entries) {
    p.labelWidth = std::max(p.labelWidth, menu_font::textWidth(e.label.text));
    accelWidth = std::max(accelWidth, menu_font::textWidth(e.label.accelerator));
  }
  p.columnWidth = kCheckColumn + p.labelWidth + (accelWidth ? kAcceleratorGap + accelWidth : 0) + kArrowColumn;

  const int top = besideParent ? anchor.y - kPopupBorder : anchor.y + anchor.height;
  // A popup from the bar stays under its title, so the room is what lies below it; a
  // popup beside its parent may move up over the parent's other items.
  const int room = besideParent ? areaHeight : areaHeight - top;
  const int maxInner = room - 2 * kPopupBorder - kShadow;
  Columns columns = splitColumns(entries, std::max(maxInner, kItemHeight));

  p.frame.width = columns.count * p.columnWidth + 2 * kPopupBorder;
  p.frame.height = std::max(columns.tallest, kItemHeight / 2) + 2 * kPopupBorder;
  p.frame.x = besideParent ? anchor.x + anchor.width - kPopupBorder : anchor.x;
  p.frame.y = top;
  if (besideParent && p.frame.x + p.frame.width > areaWidth) p.frame.x = anchor.x - p.frame.width + kPopupBorder;
  p.frame.x = std::max(0, std::min(p.frame.x, areaWidth - p.frame.width - kShadow));
  if (besideParent) p.frame.y = std::max(0, std::min(p.frame.y, areaHeight - p.frame.height - kShadow));

  std::vector<int> columnY(static_cast<size_t>(columns.count), 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    int column = columns.columnOf[i];
    int& y = columnY[static_cast<size_t>(column)];
    int h = entryHeight(entries[i]);
    p.items.push_back(
        MenuRect{p.frame.x + kPopupBorder + column * p.columnWidth, p.frame.y + kPopupBorder + y, p.columnWidth, h});
    y += h;
  }
  return p;
}

int hitTest(const std::vector<MenuRect>& rects, int x, int y) {
  for (size_t i = 0; i < rects.size(); ++i)
    if (rects[i].width > 0 && rects[i].contains(x, y)) return static_cast<int>(i);
  return -1;
}

}  // namespace platform::win32
