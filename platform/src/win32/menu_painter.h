// Draws the menu bar and the open popups into the menu layer, in the grey, bevelled
// look of the system menus the program was written for: labels with their mnemonic
// underlined, accelerators right-aligned, separators, check marks, greyed items
// embossed, the highlighted item in white on dark blue.
#pragma once

#include "win32/menu_canvas.h"
#include "win32/menu_tracker.h"

namespace platform::win32 {

namespace menu_colours {
constexpr uint32_t kFace = 0xC0C0C0;
constexpr uint32_t kText = 0x000000;
constexpr uint32_t kHighlight = 0x000080;
constexpr uint32_t kHighlightText = 0xFFFFFF;
constexpr uint32_t kGreyText = 0x808080;
constexpr uint32_t kLight = 0xFFFFFF;
constexpr uint32_t kShade = 0x808080;
constexpr uint32_t kDark = 0x000000;
constexpr uint32_t kShadowArgb = 0x60000000;
}  // namespace menu_colours

// The bar across the top of `canvas` (kBarHeight rows), with the tracker's highlight.
void paintMenuBar(MenuCanvas& canvas, const MenuTracker& tracker);
// Every open popup, over whatever the canvas holds.
void paintPopups(MenuCanvas& canvas, const MenuTracker& tracker);

}  // namespace platform::win32
