// The overlay's built-in images and glyph tables, kept as data in tools/data and
// made by the generator in tools/data/gen (the font picture, its tables and the
// panel records come out of one run, so they always agree).
#pragma once

// The font picture: 256 x 256 bytes, bottom row first; a byte's high nibble is the
// glyph coverage. Big font in seven rows of cells 30 texels apart from the top,
// small font in three rows 15 apart at the bottom.
extern const unsigned char D3DTPrint3DFontImage[256 * 256];

// Glyph tables indexed by the character code as an unsigned byte, in texture
// coordinates: U the glyph's left edge, V the top of its cell (the picture is
// bottom-up, so a glyph runs from V towards smaller v), Width its width and pen
// advance. A code without a glyph has 0 in all six.
extern const float BigFontU[256];
extern const float BigFontV[256];
extern const float BigFontWidth[256];
extern const float SmallFontU[256];
extern const float SmallFontV[256];
extern const float SmallFontWidth[256];

// The four window-panel images (texture indices 1 to 4) as 528-byte records: a
// 16-byte header ("ZOTX", 520, 0x902, 16, 16), then 16 x 16 little-endian texels
// with the alpha nibble inverted.
extern const unsigned char D3DTPrint3DPanelImages[4][528];
