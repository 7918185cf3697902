/*
 * Paints the menu bar and the open popups into a canvas from the tracker's entries, rectangles and
 * selection, changing none of them. Both entry points share the label drawing, which measures with
 * menu_font to place the underline. Everything is written opaque except the popup shadows, which
 * keep their own alpha for the later laying over the screen. Painting goes from back to front, so
 * the order of the fills matters.
 */
#include "win32/menu_painter.h"

#include "win32/menu_font.h"

namespace platform::win32 {
namespace {

using namespace menu_colours;
using namespace menu_metrics;

// The bottom and right edges are drawn last and so own the top-right and bottom-left corners;
// `topLeft` keeps only the top-left one.
void frameRect(MenuCanvas& c, const MenuRect& r, uint32_t topLeft, uint32_t bottomRight) {
  c.fill(r.x, r.y, r.width, 1, topLeft);
  c.fill(r.x, r.y, 1, r.height, topLeft);
  c.fill(r.x, r.y + r.height - 1, r.width, 1, bottomRight);
  c.fill(r.x + r.width - 1, r.y, 1, r.height, bottomRight);
}

MenuRect inset(const MenuRect& r, int by) { return MenuRect{r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by}; }

// A label with its mnemonic underlined; greyed labels are embossed (a light copy one
// pixel down and right under the grey one).
void drawLabel(MenuCanvas& c, int x, int y, const MenuLabel& label, uint32_t colour, bool embossed) {
  auto draw = [&](int dx, uint32_t ink) {
    menu_font::drawText(c, x + dx, y + dx, label.text, ink);
    if (label.mnemonicIndex < 0) return;
    std::string_view text = label.text;
    int ux = x + dx + menu_font::textWidth(text.substr(0, static_cast<size_t>(label.mnemonicIndex)));
    if (label.mnemonicIndex > 0) ux += 1;  // textWidth leaves out the spacing after the last glyph
    // Takes the letter spacing off the advance, so the line is as wide as the letter's ink: 4
    // pixels for "j", whose advance is 5.
    int width = menu_font::charWidth(static_cast<unsigned char>(text[static_cast<size_t>(label.mnemonicIndex)])) - 1;
    c.fill(ux, y + dx + menu_font::kAscent + menu_font::kUnderlineGap, width, 1, ink);
  };
  // The light copy goes first so that the label proper covers it where the two overlap.
  if (embossed) draw(1, kLight);
  draw(0, colour);
}

// `right` is exclusive: the last inked column falls at right - 1.
void drawRightText(MenuCanvas& c, int right, int y, const std::string& text, uint32_t colour, bool embossed) {
  int x = right - menu_font::textWidth(text);
  if (embossed) menu_font::drawText(c, x + 1, y + 1, text, kLight);
  menu_font::drawText(c, x, y, text, colour);
}

void drawCheck(MenuCanvas& c, int x, int y, uint32_t colour) {
  static const char* const kTick[7] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
  for (int row = 0; row < 7; ++row)
    for (int col = 0; col < 7; ++col)
      if (kTick[row][col] == '#') c.put(x + col, y + row, colour);
}

void drawArrow(MenuCanvas& c, int x, int y, uint32_t colour) {
  // Columns of 7, 5, 3 and 1 pixels, each starting one lower, make a triangle pointing right with
  // its tip at y + 3.
  for (int col = 0; col < 4; ++col) c.fill(x + col, y + col, 1, 7 - 2 * col, colour);
}

void paintPopup(MenuCanvas& c, const OpenPopup& popup) {
  const MenuRect& f = popup.layout.frame;
  // The two strips meet at the bottom-right corner without overlapping. For a 100 x 50 frame at
  // (0, 0) this one covers x 2 to 101 and y 50 to 51, the next x 100 to 101 and y 2 to 49. blend
  // stores the colour with its alpha; mixing with the screen happens when the canvas is laid.
  c.blend(f.x + kShadow, f.y + f.height, f.width, kShadow, kShadowArgb);
  c.blend(f.x + f.width, f.y + kShadow, kShadow, f.height - kShadow, kShadowArgb);
  c.fill(f.x, f.y, f.width, f.height, kFace);
  frameRect(c, f, kFace, kDark);
  // Two of the three border pixels are now drawn; the third stays plain face colour, and the items
  // start inside it.
  frameRect(c, inset(f, 1), kLight, kShade);

  for (size_t i = 0; i < popup.entries.size(); ++i) {
    const MenuEntry& e = popup.entries[i];
    // Relies on the layout holding one rectangle per entry, in the same order, separators
    // included.
    const MenuRect& r = popup.layout.items[i];
    if (e.separator) {
      c.fill(r.x + 1, r.y + kSeparatorHeight / 2 - 1, r.width - 2, 1, kShade);
      c.fill(r.x + 1, r.y + kSeparatorHeight / 2, r.width - 2, 1, kLight);
      continue;
    }
    bool selected = static_cast<int>(i) == popup.selected;
    if (selected) c.fill(r.x, r.y, r.width, r.height, kHighlight);
    // Grey wins over the highlight colour, so a selected greyed item keeps grey text on the
    // highlight, without the embossing.
    uint32_t ink = e.grayed ? kGreyText : (selected ? kHighlightText : kText);
    bool emboss = e.grayed && !selected;
    // Centres the seven rows above the baseline, then lifts them by one: in a 16-pixel item the
    // text starts at row 3, and descenders and underline end at row 11.
    int textY = r.y + (r.height - menu_font::kAscent) / 2 - 1;
    if (e.checked) drawCheck(c, r.x + 6, textY, ink);
    drawLabel(c, r.x + kCheckColumn, textY, e.label, ink, emboss);
    if (!e.label.accelerator.empty())
      drawRightText(c, r.x + r.width - kArrowColumn, textY, e.label.accelerator, ink, emboss);
    if (e.submenu) drawArrow(c, r.x + r.width - 10, textY, ink);
  }
}

}  // namespace

void paintMenuBar(MenuCanvas& c, const MenuTracker& tracker) {
  c.fill(0, 0, c.width, kBarHeight, kFace);
  // A light line on top and a shade line under the bar part it from the caption and
  // the picture, as the system's flat menu bar does.
  c.fill(0, kBarHeight - 1, c.width, 1, kShade);
  const auto& entries = tracker.barEntries();
  const auto& items = tracker.barLayout().items;
  for (size_t i = 0; i < entries.size(); ++i) {
    const MenuRect& r = items[i];
    if (r.width == 0) continue;
    bool highlighted = static_cast<int>(i) == tracker.barHighlight();
    if (highlighted) {
      if (tracker.popupOpen())
        frameRect(c, r, kShade, kLight);  // pressed in while its popup is open
      else
        frameRect(c, r, kLight, kShade);  // raised under the keyboard
    }
    const MenuEntry& e = entries[i];
    // The label moves one pixel right and down with the pressed-in frame.
    int shift = highlighted && tracker.popupOpen() ? 1 : 0;
    int textY = r.y + (r.height - menu_font::kAscent) / 2 - 1 + shift;
    drawLabel(c, r.x + kBarItemPadding + shift, textY, e.label, e.grayed ? kGreyText : kText, e.grayed);
  }
}

void paintPopups(MenuCanvas& c, const MenuTracker& tracker) {
  // Painted in list order, so a later popup covers an earlier one where they overlap.
  for (const OpenPopup& popup : tracker.popups()) paintPopup(c, popup);
}

}  // namespace platform::win32
