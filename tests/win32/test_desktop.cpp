// The desktop DirectDraw shares: display modes, the exclusive window, presentation
// counting, and GDI painting into the screen where the window is.
#include "core/desktop.h"
#include "win32_fixture.h"

namespace {

using namespace win32test;
namespace pt = platform::testing;
namespace desktop = platform::desktop;

using DesktopTest = Win32Test;

// Exercises the desktop state that windows, GDI and DirectDraw have in common, on the machine the
// fixture sets up. Mode changes go in through setDisplayMode, restoreDisplayMode or changeDesktop,
// and their effect is read from the screen memory, the system metrics and the messages the test
// window received. The painting tests draw through device contexts and then read single pixels
// back with screenPixel, converting client positions with ClientToScreen first. Several tests fill
// the screen white beforehand, so that black or cleared areas can be seen.
TEST_F(DesktopTest, ModeSwitchResizesTheScreenAndTellsEveryWindow) {
  HWND window = makeWindow();
  ShowWindow(window, SW_SHOW);
  uint32_t changes = desktop::modeChangeCount();
  ASSERT_TRUE(desktop::setDisplayMode(640, 480, 16));
  EXPECT_EQ(desktop::screen().width, 640u);
  // 640 pixels of 2 bytes are 1280, so the rows have no padding.
  EXPECT_EQ(desktop::screen().pitch, 1280u);
  EXPECT_EQ(desktop::screen().bytes.size(), 1280u * 480);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  const Received* change = lastOf(WM_DISPLAYCHANGE);
  ASSERT_NE(change, nullptr);
  // WM_DISPLAYCHANGE carries the depth in wParam and the width and height in the low and high
  // words of lParam.
  EXPECT_EQ(change->wParam, 16u);
  EXPECT_EQ(LOWORD(change->lParam), 640);
  EXPECT_EQ(HIWORD(change->lParam), 480);
  EXPECT_FALSE(desktop::isDesktopMode());
  EXPECT_GT(desktop::modeChangeCount(), changes);
  desktop::restoreDisplayMode();
  EXPECT_TRUE(desktop::isDesktopMode());
  // Restoring the mode is announced as well, with the desktop's own 32 bits.
  EXPECT_EQ(lastOf(WM_DISPLAYCHANGE)->wParam, 32u);
  // An unsupported depth and a zero width are refused.
  EXPECT_FALSE(desktop::setDisplayMode(640, 480, 15));
  EXPECT_FALSE(desktop::setDisplayMode(0, 480, 16));
}

TEST_F(DesktopTest, ExclusiveWindowIsMadeToCoverTheNewScreen) {
  HWND window = makeWindow();
  ShowWindow(window, SW_SHOW);
  desktop::setExclusiveWindow(window);
  EXPECT_EQ(desktop::exclusiveWindow(), window);
  // Marks the end of the messages so far, so that the counts below leave out those from creating
  // and showing the window.
  size_t start = received().size();
  ASSERT_TRUE(desktop::setDisplayMode(800, 600, 32));
  RECT r;
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 800);
  EXPECT_EQ(r.bottom, 600);
  // Exactly one of each: a window resized in several steps would send more.
  EXPECT_EQ(countOf(WM_SIZE, start), 1);
  EXPECT_EQ(countOf(WM_MOVE, start), 1);
  DestroyWindow(window);
  // Destroying the window also gives up its exclusive role, so no dead handle is left behind.
  EXPECT_EQ(desktop::exclusiveWindow(), nullptr);
}

TEST_F(DesktopTest, AnotherProgramChangingTheDesktopSendsDisplayChange) {
  HWND window = makeWindow();
  pt::changeDesktop(800, 600, 8);
  const Received* change = lastOf(WM_DISPLAYCHANGE);
  ASSERT_NE(change, nullptr);
  EXPECT_EQ(change->wParam, 8u);
  uint32_t w = 0, h = 0, bpp = 0;
  desktop::desktopMode(&w, &h, &bpp);
  EXPECT_EQ(w, 800u);
  EXPECT_EQ(bpp, 8u);
  // Still the desktop mode, since it is the desktop's own setting that changed, unlike after
  // setDisplayMode, which puts a program's mode over it.
  EXPECT_TRUE(desktop::isDesktopMode());
  HDC dc = GetDC(window);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 8);
  ReleaseDC(window, dc);
}

TEST_F(DesktopTest, VisibleClientRectIsClippedToTheScreen) {
  HWND window = makeWindow(kShellStyle, 900, 700, 300, 200);
  RECT r;
  EXPECT_FALSE(desktop::visibleClientRect(window, &r));  // hidden
  ShowWindow(window, SW_SHOW);
  ASSERT_TRUE(desktop::visibleClientRect(window, &r));
  // The client area starts 4 pixels in from the window's left at 900, and 23 down from its top at
  // 700. Its right and bottom edges, 1196 and 896, lie off the screen and are cut to 1024 and 768.
  EXPECT_EQ(r.left, 904);
  EXPECT_EQ(r.top, 723);
  EXPECT_EQ(r.right, 1024);
  EXPECT_EQ(r.bottom, 768);
}

TEST_F(DesktopTest, PresentationsAreCounted) {
  EXPECT_EQ(pt::framesPresented(), 0u);
  desktop::framePresented();
  desktop::framePresented();
  EXPECT_EQ(pt::framesPresented(), 2u);
  // Both calls have to report the same count; the test reads it through each.
  EXPECT_EQ(desktop::framesPresented(), 2u);
}

// The pause banner the shell paints: null pen, black brush, white transparent text.
TEST_F(DesktopTest, BannerIsPaintedIntoTheClientAreaOnScreen) {
  // The frame and caption take 8 pixels across and 27 down, which leaves a client area of 640 x
  // 499.
  HWND window = makeWindow(kShellStyle, 100, 100, 648, 526);
  ShowWindow(window, SW_SHOW);
  // Fill the screen white first, so the black fill shows.
  HDC screenDc = GetDC(nullptr);
  RECT all{0, 0, 1024, 768};
  FillRect(screenDc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(nullptr, screenDc);

  HDC dc = GetDC(window);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  // The setters return the previous value, so these two lines also check a new context's defaults:
  // opaque background and black text.
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetTextColor(dc, 0xFFFFFF), 0u);
  RECT client;
  GetClientRect(window, &client);
  // With a null pen Rectangle stops one pixel short on the right and bottom, hence the + 1 to fill
  // the client area to its edge.
  ASSERT_TRUE(Rectangle(dc, client.left, client.top, client.right + 1, client.bottom + 1));
  SIZE extent;
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "Paused", 6, &extent));
  EXPECT_EQ(extent.cx, 6 * extent.cy * 2 / 3);  // a fixed pitch of 12 x 18
  int x = (client.right - extent.cx) / 2, y = (client.bottom - extent.cy) / 2;
  ASSERT_TRUE(TextOutA(dc, x, y, "Paused", 6));
  // SelectObject returns the object being replaced, which shows that the black brush was still the
  // selected one.
  EXPECT_EQ(SelectObject(dc, oldBrush), GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(SelectObject(dc, oldPen), GetStockObject(NULL_PEN));
  ReleaseDC(window, dc);

  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  EXPECT_EQ(pt::screenPixel(origin.x, origin.y), 0x000000u);
  // 479 + 19 = 498 is the last of the 499 client rows, and 639 the last column.
  EXPECT_EQ(pt::screenPixel(origin.x + 639, origin.y + 479 + 19), 0x000000u);  // the whole client area
  EXPECT_EQ(pt::screenPixel(origin.x - 1, origin.y), 0xFFFFFFu);              // the frame is not touched
  int white = 0, inside = 0;
  for (int py = 0; py < extent.cy; ++py)
    for (int px = 0; px < extent.cx; ++px) {
      ++inside;
      white += pt::screenPixel(origin.x + x + px, origin.y + y + py) == 0xFFFFFFu;
    }
  // The text box is 72 x 18 = 1296 pixels. More than 50 white ones show that letters were drawn;
  // fewer than half show that the transparent background did not fill the box.
  EXPECT_GT(white, 50);
  EXPECT_LT(white, inside / 2);
  // Nothing outside the text's extent.
  EXPECT_EQ(pt::screenPixel(origin.x + x + extent.cx + 1, origin.y + y + 5), 0x000000u);
}

TEST_F(DesktopTest, WhatAClientAreaLeavesBehindIsDesktopAgain) {
  // A frame drawn into a large window, then the window made smaller and moved: the
  // old picture must not wait on the desktop to show when the window grows back
  // over it before the program draws there.
  HDC screenDc = GetDC(nullptr);
  RECT all{0, 0, 1024, 768};
  FillRect(screenDc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(nullptr, screenDc);
  HWND window = makeWindow(kShellStyle, 100, 100, 648, 526);
  ShowWindow(window, SW_SHOW);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // Showing the window does not erase its client area, so the white fill can stand for a drawn
  // frame.
  ASSERT_EQ(pt::screenPixel(origin.x + 600, origin.y + 400), 0xFFFFFFu);

  // The client area shrinks to 200 x 159 at the same origin, as SWP_NOMOVE ignores the zeros.
  // Offset (600, 400) is then outside in both directions, (10, 400) just below.
  SetWindowPos(window, nullptr, 0, 0, 208, 186, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(pt::screenPixel(origin.x + 600, origin.y + 400), 0u) << "below and right of the smaller window";
  EXPECT_EQ(pt::screenPixel(origin.x + 10, origin.y + 400), 0u) << "below it";
  EXPECT_EQ(pt::screenPixel(origin.x + 10, origin.y + 10), 0xFFFFFFu) << "still the window's";
  // This point is left of the window's frame, so it keeps its white: clearing is confined to what
  // the client area gave up.
  EXPECT_EQ(pt::screenPixel(origin.x - 40, origin.y + 10), 0xFFFFFFu) << "never the window's";

  // The client area now starts at (504, 323), well away from the old point at (114, 133).
  SetWindowPos(window, nullptr, 500, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(pt::screenPixel(origin.x + 10, origin.y + 10), 0u) << "where it was before the move";
  SetWindowPos(window, nullptr, 100, 100, 648, 526, SWP_NOZORDER);
  EXPECT_EQ(pt::screenPixel(origin.x + 600, origin.y + 400), 0u) << "grown back: no old frame";
}

TEST_F(DesktopTest, NothingIsPaintedForAMinimisedWindow) {
  HWND window = makeWindow();
  ShowWindow(window, SW_SHOW);
  ShowWindow(window, SW_MINIMIZE);
  HDC dc = GetWindowDC(window);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  Rectangle(dc, 0, 0, 2000, 2000);
  ReleaseDC(window, dc);
  // Samples about 790 pixels over the whole screen. As 997 and 1024 have no common factor, the
  // column keeps changing instead of repeating a few.
  for (int i = 0; i < 1024 * 768; i += 997) EXPECT_EQ(pt::screenPixel(i % 1024, i / 1024), 0u);
}

TEST_F(DesktopTest, SixteenBitScreenStoresFiveSixFive) {
  // Replaces the fixture's machine with one whose desktop is 16 bits deep.
  pt::reset(platform::defaultMachine(640, 480, 16));
  HDC dc = GetDC(nullptr);
  SetPixel(dc, 3, 4, RGB(255, 0, 255));
  ReleaseDC(nullptr, dc);
  const platform::desktop::ScreenMemory& s = desktop::screen();
  // Pixel 3 of row 4 starts at byte 3 * 2 = 6 of that row, low byte first.
  uint16_t v = static_cast<uint16_t>(s.bytes[4 * s.pitch + 6] | (s.bytes[4 * s.pitch + 7] << 8));
  // Red 31 << 11 is 0xF800 and blue 31 is 0x001F, with green 0. Reading the pixel back widens each
  // 31 to 255 again.
  EXPECT_EQ(v, 0xF81F);
  EXPECT_EQ(pt::screenPixel(3, 4), 0xFF00FFu);
}

}  // namespace
