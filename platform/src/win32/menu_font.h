// The menus' text: the window manager's 5 x 7 glyphs at their own size, spaced by
// their inked width so that "Devices" reads as a word and not as a row of cells,
// with true descenders for g, j, p, q and y.
#pragma once

#include <string_view>

#include "win32/menu_canvas.h"

namespace platform::win32::menu_font {

constexpr int kAscent = 7;   // rows down to the baseline
constexpr int kDescent = 2;  // rows below it
constexpr int kUnderlineGap = 1;

int charWidth(unsigned char c);  // advance, spacing included
int textWidth(std::string_view text);
// Draws `text` with its top-left at (x, y); returns the x after it.
int drawText(MenuCanvas& canvas, int x, int y, std::string_view text, uint32_t colour);

}  // namespace platform::win32::menu_font
