// GDI: device contexts of the screen, a window's client area or its whole window,
// drawing rectangles and text straight into the screen's memory where the window is,
// clipped to what of it lies on the screen.
#include <algorithm>
#include <array>

#include "win32/font.h"
#include "win32/wm.h"

namespace platform::win32 {
namespace {

// A stock handle is this base plus the stock index, so the 18 handles run from 0x2000 to 0x2011
// and findGdiObject can tell them by range, without a table entry.
constexpr uintptr_t kStockBase = 0x2000;
constexpr int kStockCount = 18;

struct StockTable {
  std::array<GdiObject, kStockCount> objects;
  // Slots that are not filled here keep the defaults of GdiObject. The `stock` mark is what makes
  // DeleteObject leave an entry alone.
  StockTable() {
    auto brush = [](COLORREF c, bool hollow = false) {
      GdiObject o;
      o.kind = GdiKind::Brush;
      o.stock = true;
      o.color = c;
      o.hollow = hollow;
      return o;
    };
    auto pen = [](COLORREF c, bool hollow = false) {
      GdiObject o;
      o.kind = GdiKind::Pen;
      o.stock = true;
      o.color = c;
      o.hollow = hollow;
      return o;
    };
    objects[WHITE_BRUSH] = brush(RGB(255, 255, 255));
    objects[LTGRAY_BRUSH] = brush(RGB(192, 192, 192));
    objects[GRAY_BRUSH] = brush(RGB(128, 128, 128));
    objects[DKGRAY_BRUSH] = brush(RGB(64, 64, 64));
    objects[BLACK_BRUSH] = brush(RGB(0, 0, 0));
    objects[NULL_BRUSH] = brush(0, true);
    objects[WHITE_PEN] = pen(RGB(255, 255, 255));
    objects[BLACK_PEN] = pen(RGB(0, 0, 0));
    objects[NULL_PEN] = pen(0, true);
    for (int i : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT,
                  DEFAULT_GUI_FONT}) {
      objects[static_cast<size_t>(i)].kind = GdiKind::Font;
      objects[static_cast<size_t>(i)].stock = true;
    }
    objects[DEFAULT_PALETTE].kind = GdiKind::Font;  // never selected by the program
    objects[DEFAULT_PALETTE].stock = true;
  }
};

StockTable& stock() {
  // Built on first use and kept until the program ends, so pointers to its entries stay good.
  static StockTable table;
  return table;
}

// Index 9 is a gap in GDI's numbering, between NULL_PEN (8) and OEM_FIXED_FONT (10).
bool isStockIndex(int i) { return i >= 0 && i < kStockCount && i != 9; }

HGDIOBJ stockHandle(int i) { return reinterpret_cast<HGDIOBJ>(kStockBase + static_cast<uintptr_t>(i)); }

// The pointer leads into the state's own table, so it must not be kept past the release of the
// context.
DeviceContext* findDc(HDC dc) {
  if (!dc) return nullptr;
  auto& dcs = state().deviceContexts;
  auto it = dcs.find(handleValue(dc));
  return it == dcs.end() ? nullptr : &it->second;
}

// Makes a fresh context on each call, with the usual GDI defaults selected. It stays in the table
// until ReleaseDC or forgetDeviceContextsOf removes it.
HDC newDc(HWND window, DcSurface surface) {
  DeviceContext dc;
  dc.window = window;
  dc.surface = surface;
  dc.pen = stockHandle(BLACK_PEN);
  dc.brush = stockHandle(WHITE_BRUSH);
  dc.font = stockHandle(SYSTEM_FONT);
  HDC handle = toHandle<HDC>(newHandleValue());
  state().deviceContexts[handleValue(handle)] = dc;
  return handle;
}

// Where a context draws: its origin on the screen and the part of the screen it may touch.
struct Target {
  POINT origin{0, 0};
  // Empty by default, which makes fill draw nothing.
  RECT clip{0, 0, 0, 0};
};

// Worked out anew for each drawing call, because the window may have moved, been hidden or met
// another screen size since the context was made.
Target targetOf(const DeviceContext& dc) {
  desktop::settleScreen();  // what is drawn goes over the frame presented last
  const desktop::ScreenMemory& screen = state().screen;
  RECT whole{0, 0, static_cast<LONG>(screen.width), static_cast<LONG>(screen.height)};
  Target t;
  if (dc.surface == DcSurface::Screen) {
    t.clip = whole;
    return t;
  }
  WindowRef w = findWindow(dc.window);
  // A missing, hidden or minimized window leaves the clip empty: drawing calls still succeed but
  // touch no pixel.
  if (!w || !w->visible || w->minimized) return t;
  RECT area = dc.surface == DcSurface::Client ? clientRectOnScreen(*w) : w->rect;
  t.origin = POINT{area.left, area.top};
  // The area is cut to the screen, while the origin stays uncut. A window at x = -20 thus has its
  // column 20 at the screen's left edge. Windows lying over this one do not narrow the clip.
  t.clip = RECT{std::max(area.left, whole.left), std::max(area.top, whole.top), std::min(area.right, whole.right),
                std::min(area.bottom, whole.bottom)};
  return t;
}

// Takes a rectangle in the context's coordinates, with right and bottom excluded. With origin 100
// and a clip starting at 105, columns 0 to 10 become pixels 105 to 109. An empty or inverted
// result runs no loop, so callers need not check for one.
void fill(const Target& t, RECT r, COLORREF color) {
  LONG left = std::max(r.left + t.origin.x, t.clip.left);
  LONG top = std::max(r.top + t.origin.y, t.clip.top);
  LONG right = std::min(r.right + t.origin.x, t.clip.right);
  LONG bottom = std::min(r.bottom + t.origin.y, t.clip.bottom);
  for (LONG y = top; y < bottom; ++y)
    for (LONG x = left; x < right; ++x) writePixel(x, y, color);
}

COLORREF brushColor(HGDIOBJ brush, bool* hollow) {
  *hollow = true;
  // Real brushes are looked up first; a handle that is neither a brush nor a small colour number
  // leaves `hollow` true, so nothing is painted for it.
  GdiObject* o = findGdiObject(brush);
  if (o && o->kind == GdiKind::Brush) {
    *hollow = o->hollow;
    return o->color;
  }
  // (HBRUSH)(COLOR_xxx + 1): a system colour; ours are all a light grey.
  uintptr_t value = reinterpret_cast<uintptr_t>(brush);
  // System colour numbers are passed plus one so that colour 0 does not look like a null brush,
  // hence the range starts at 1.
  if (value >= 1 && value <= 31) {
    *hollow = false;
    return RGB(192, 192, 192);
  }
  return 0;
}

// The 5 x 7 glyph covers 10 x 14 pixels of the 12 x 18 cell, leaving two columns free on the right
// and two rows above and below. In OPAQUE mode the whole cell is painted first, so the dots land
// on top and neighbouring cells join without gaps.
void drawGlyph(const Target& t, const DeviceContext& dc, int x, int y, unsigned char c) {
  if (dc.backgroundMode == OPAQUE)
    fill(t, RECT{x, y, x + font::kCellWidth, y + font::kCellHeight}, dc.backgroundColor);
  for (int row = 0; row < font::kGlyphRows; ++row) {
    uint8_t bits = font::glyphRow(c, row);
    for (int col = 0; col < font::kGlyphColumns; ++col) {
      // Column 0 tests bit 4 and column 4 tests bit 0, matching the bit order of glyphRow.
      if (!(bits & (0x10 >> col))) continue;
      int px = x + col * font::kScale;
      int py = y + font::kGlyphTop + row * font::kScale;
      fill(t, RECT{px, py, px + font::kScale, py + font::kScale}, dc.textColor);
    }
  }
}

// Gives the address of the slot rather than its value, so SelectObject can read the old handle and
// store the new one through it.
HGDIOBJ* selectedSlot(DeviceContext& dc, GdiKind kind) {
  switch (kind) {
    case GdiKind::Pen: return &dc.pen;
    case GdiKind::Brush: return &dc.brush;
    case GdiKind::Font: return &dc.font;
    default: return nullptr;  // bitmaps go only into memory contexts, which we do not have
  }
}

}  // namespace

GdiObject* findGdiObject(HGDIOBJ object) {
  uintptr_t value = reinterpret_cast<uintptr_t>(object);
  // The gap at index 9 fails this test and is looked up in the table like an ordinary handle.
  if (value >= kStockBase && value < kStockBase + kStockCount && isStockIndex(static_cast<int>(value - kStockBase)))
    return &stock().objects[value - kStockBase];
  auto& objects = state().gdiObjects;
  auto it = objects.find(value);
  return it == objects.end() ? nullptr : &it->second;
}

// The object lives in the state's table under a new handle until DeleteObject erases it.
HGDIOBJ addGdiObject(GdiObject object) {
  uintptr_t value = newHandleValue();
  state().gdiObjects.emplace(value, std::move(object));
  return reinterpret_cast<HGDIOBJ>(value);
}

void forgetDeviceContextsOf(HWND window) {
  auto& dcs = state().deviceContexts;
  for (auto it = dcs.begin(); it != dcs.end();) {
    if (it->second.window == window)
      it = dcs.erase(it);
    else
      ++it;
  }
}

// Takes screen coordinates and converts the colour to the screen's depth. Points off the screen
// are ignored.
void writePixel(int x, int y, COLORREF color) {
  // Pixels of a delayed frame must be in place before this one, or they would later overwrite it.
  // With nothing pending the call returns at once.
  desktop::settleScreen();
  desktop::ScreenMemory& s = state().screen;
  if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= s.width || static_cast<uint32_t>(y) >= s.height) return;
  uint8_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  uint8_t* p = s.bytes.data() + static_cast<size_t>(y) * s.pitch;
  switch (s.bitsPerPixel) {
    case 32:
      p += static_cast<size_t>(x) * 4;
      // Blue comes first in memory, the reverse of COLORREF, which keeps red in its lowest byte.
      p[0] = b, p[1] = g, p[2] = r, p[3] = 0;
      break;
    case 24:
      p += static_cast<size_t>(x) * 3;
      p[0] = b, p[1] = g, p[2] = r;
      break;
    case 16: {
      // Five bits of red, six of green and five of blue: RGB(255, 128, 0) becomes 31, 32 and 0,
      // which is 0xFC00, stored low byte first.
      auto v = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
      p += static_cast<size_t>(x) * 2;
      p[0] = static_cast<uint8_t>(v & 0xFF), p[1] = static_cast<uint8_t>(v >> 8);
      break;
    }
    case 8:
      // A palettised desktop uses a fixed 3-3-2 palette (black 0, white 255).
      p[x] = static_cast<uint8_t>((r & 0xE0) | ((g >> 3) & 0x1C) | (b >> 6));
      break;
    default: return;
  }
  state().screenDirty = true;
}

// Gives the colour as 0xRRGGBB, not as a COLORREF. A point off the screen gives 0, the same as
// black, so a caller that must tell them apart checks the range first, as GetPixel does.
uint32_t readPixel(int x, int y) {
  desktop::settleScreen();
  const desktop::ScreenMemory& s = state().screen;
  if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= s.width || static_cast<uint32_t>(y) >= s.height) return 0;
  const uint8_t* p = s.bytes.data() + static_cast<size_t>(y) * s.pitch;
  switch (s.bitsPerPixel) {
    case 32: p += static_cast<size_t>(x) * 4; return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    case 24: p += static_cast<size_t>(x) * 3; return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    case 16: {
      p += static_cast<size_t>(x) * 2;
      uint32_t v = p[0] | (uint32_t{p[1]} << 8);
      uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
      // The top bits are repeated below, so full intensity comes back as 255 and not 248. Values
      // in between shift a little: red 128 is stored as 16 and read back as 132.
      return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
    }
    case 8: {
      uint32_t v = p[x];
      uint32_t r = (v >> 5) & 7, g = (v >> 2) & 7, b = v & 3;
      // Three bits are repeated to fill eight, so 7 gives 224 + 28 + 3 = 255. The two blue bits
      // are multiplied by 0x55, giving 0, 85, 170 or 255.
      return (((r << 5) | (r << 2) | (r >> 1)) << 16) | (((g << 5) | (g << 2) | (g >> 1)) << 8) |
             (b * 0x55);
    }
    default: return 0;
  }
}

}  // namespace platform::win32

using namespace platform::win32;

HDC WINAPI GetDC(HWND window) {
  // A null window means the whole screen, while an unknown handle is refused.
  if (!window) return newDc(nullptr, DcSurface::Screen);
  if (!findWindow(window)) return nullptr;
  return newDc(window, DcSurface::Client);
}

HDC WINAPI GetWindowDC(HWND window) {
  if (!window) return newDc(nullptr, DcSurface::Screen);
  if (!findWindow(window)) return nullptr;
  return newDc(window, DcSurface::Window);
}

// The window argument is ignored; the context handle alone decides, and releasing it a second time
// returns 0.
int WINAPI ReleaseDC(HWND, HDC dc) { return state().deviceContexts.erase(handleValue(dc)) ? 1 : 0; }

int WINAPI GetDeviceCaps(HDC dc, int index) {
  if (!findDc(dc)) return 0;
  const platform::desktop::ScreenMemory& s = state().screen;
  switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return static_cast<int>(s.width);
    case VERTRES: return static_cast<int>(s.height);
    // An inch is 25.4 mm, so one pixel at 96 dpi is 254 / 960 mm: 640 pixels give 169, rounded
    // down.
    case HORZSIZE: return static_cast<int>(s.width * 254 / 960);  // millimetres at 96 dpi
    case VERTSIZE: return static_cast<int>(s.height * 254 / 960);
    case BITSPIXEL: return static_cast<int>(s.bitsPerPixel);
    case PLANES: return 1;
    case NUMCOLORS: return s.bitsPerPixel <= 8 ? 20 : -1;
    case RASTERCAPS: return 0x0001 | 0x0008 | 0x0800;  // bit blits, bitmaps over 64K, stretch blits
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return s.bitsPerPixel <= 8 ? 256 : 0;
    case COLORRES: return s.bitsPerPixel <= 8 ? 18 : 24;
    case VREFRESH: return static_cast<int>(platform::currentMachine().refreshRate);
    default: return 0;
  }
}

HGDIOBJ WINAPI GetStockObject(int index) { return isStockIndex(index) ? stockHandle(index) : nullptr; }

// The kind of the object picks which slot is replaced. The old handle is returned so that the
// caller can select it again; on failure the context is left as it was.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
  DeviceContext* context = findDc(dc);
  GdiObject* o = findGdiObject(object);
  if (!context || !o) return nullptr;
  HGDIOBJ* slot = selectedSlot(*context, o->kind);
  if (!slot) return nullptr;
  HGDIOBJ previous = *slot;
  *slot = object;
  return previous;
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
  GdiObject* o = findGdiObject(object);
  if (!o) return FALSE;
  // Stock objects report success but stay, since they are shared by all contexts.
  if (o->stock) return TRUE;
  // Contexts are not searched for the handle. One that still has it selected finds no object
  // later, and Rectangle then treats the pen or brush as hollow.
  state().gdiObjects.erase(reinterpret_cast<uintptr_t>(object));
  return TRUE;
}

int WINAPI SetBkMode(HDC dc, int mode) {
  DeviceContext* context = findDc(dc);
  // 0 is the failure result; TRANSPARENT and OPAQUE are 1 and 2, so a stored mode cannot be
  // mistaken for it.
  if (!context || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int previous = context->backgroundMode;
  context->backgroundMode = mode;
  return previous;
}

int WINAPI GetBkMode(HDC dc) {
  DeviceContext* context = findDc(dc);
  return context ? context->backgroundMode : 0;
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) {
  DeviceContext* context = findDc(dc);
  if (!context) return CLR_INVALID;
  COLORREF previous = context->backgroundColor;
  // With the top byte cleared, a colour stored here cannot equal CLR_INVALID when a later call
  // returns it as the previous one.
  context->backgroundColor = color & 0xFFFFFF;
  return previous;
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
  DeviceContext* context = findDc(dc);
  if (!context) return CLR_INVALID;
  COLORREF previous = context->textColor;
  context->textColor = color & 0xFFFFFF;
  return previous;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  GdiObject o;
  o.kind = GdiKind::Brush;
  o.color = color & 0xFFFFFF;
  return static_cast<HBRUSH>(addGdiObject(std::move(o)));
}

// The width is not used: Rectangle draws its outline one pixel thick. Styles other than PS_NULL
// are drawn solid.
HPEN WINAPI CreatePen(int style, int, COLORREF color) {
  GdiObject o;
  o.kind = GdiKind::Pen;
  o.color = color & 0xFFFFFF;
  o.hollow = style == PS_NULL;
  return static_cast<HPEN>(addGdiObject(std::move(o)));
}

BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom) {
  DeviceContext* context = findDc(dc);
  if (!context) return FALSE;
  // The corners may come in either order, so they are sorted before the edges are worked out.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  Target t = targetOf(*context);
  bool hollowBrush = true;
  COLORREF fillColor = brushColor(context->brush, &hollowBrush);
  GdiObject* pen = findGdiObject(context->pen);
  // A pen that was deleted while selected counts as no pen.
  bool hollowPen = !pen || pen->hollow;
  if (hollowPen) {
    // Without a pen the figure is one pixel smaller on the right and at the bottom.
    if (!hollowBrush) fill(t, RECT{left, top, right - 1, bottom - 1}, fillColor);
    return TRUE;
  }
  // The inside leaves a one-pixel border for the pen: for 0, 0, 10, 5 it is columns 1 to 8 and
  // rows 1 to 3, with the outline on columns 0 and 9 and rows 0 and 4.
  if (!hollowBrush) fill(t, RECT{left + 1, top + 1, right - 1, bottom - 1}, fillColor);
  fill(t, RECT{left, top, right, top + 1}, pen->color);
  fill(t, RECT{left, bottom - 1, right, bottom}, pen->color);
  fill(t, RECT{left, top, left + 1, bottom}, pen->color);
  fill(t, RECT{right - 1, top, right, bottom}, pen->color);
  return TRUE;
}

int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  DeviceContext* context = findDc(dc);
  if (!context || !rect) return 0;
  bool hollow = true;
  COLORREF color = brushColor(brush, &hollow);
  // A hollow or unknown brush paints nothing, yet the call still returns 1.
  if (!hollow) fill(targetOf(*context), *rect, color);
  return 1;
}

BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
  DeviceContext* context = findDc(dc);
  if (!context || count < 0 || (!text && count > 0)) return FALSE;
  // The target is worked out once for the whole string. A null text is accepted with a count of 0.
  Target t = targetOf(*context);
  for (int i = 0; i < count; ++i)
    drawGlyph(t, *context, x + i * platform::win32::font::kCellWidth, y, static_cast<unsigned char>(text[i]));
  return TRUE;
}

BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size) {
  if (!findDc(dc) || !size || count < 0 || (!text && count > 0)) return FALSE;
  // Uses the same fixed cell as TextOutA, so the size matches what is drawn: five characters
  // measure 60 x 18.
  size->cx = count * platform::win32::font::kCellWidth;
  size->cy = platform::win32::font::kCellHeight;
  return TRUE;
}

COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
  DeviceContext* context = findDc(dc);
  if (!context) return CLR_INVALID;
  Target t = targetOf(*context);
  int sx = x + t.origin.x, sy = y + t.origin.y;
  // Points outside the visible part of the window give CLR_INVALID, even where the screen has a
  // pixel there.
  if (sx < t.clip.left || sx >= t.clip.right || sy < t.clip.top || sy >= t.clip.bottom) return CLR_INVALID;
  uint32_t rgb = readPixel(sx, sy);
  // Turns 0xRRGGBB from readPixel into the red-lowest order of COLORREF.
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color) {
  DeviceContext* context = findDc(dc);
  if (!context) return CLR_INVALID;
  fill(targetOf(*context), RECT{x, y, x + 1, y + 1}, color & 0xFFFFFF);
  // Returns the colour asked for, even when the point was clipped or the screen's depth rounds it.
  return color & 0xFFFFFF;
}
