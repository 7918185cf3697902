// Makes the desktop visible again over a full-screen display, so that menus and
// message boxes can be seen; with a driver that cannot render in a window it
// also paints a "Paused" banner where the picture was.
#include <string.h>

#include "shell_state.h"

// Brings the GDI surface to the front first, because GDI drawing lands there, then paints the
// banner if the driver needs it, and last redraws the menu bar and frame. A failed flip is only
// reported and the remaining steps still run.
static const char pausedBanner[] = "Paused";

static void D3DFEBannerRect(RECT* rect) {
  if (shell.fullScreen && shell.driverIndex != 0 && shell.modeIndex >= 0 && shell.driverIndex >= 0) {
    const DisplayModeRecord* mode = &modes[shell.modeIndex][shell.driverIndex];
    rect->left = 0;
    rect->top = 0;
    rect->right = (LONG)mode->width;
    rect->bottom = (LONG)mode->height;
    return;
  }
  D3DFEClientRectOnScreen(rect);
}

static void D3DFEPaintBanner(void) {
  HDC dc = GetWindowDC(shell.window);
  if (!dc) return;
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColour = SetTextColor(dc, 0xFFFFFF);

  RECT rect;
  D3DFEBannerRect(&rect);
  // With a null pen, Rectangle stops one pixel short at the right and bottom, hence the + 1: for
  // 640 by 480 it is given 641 and 481 and fills columns 0 to 639 and rows 0 to 479.
  Rectangle(dc, rect.left, rect.top, rect.right + 1, rect.bottom + 1);
  SIZE text = {0, 0};
  int length = (int)strlen(pausedBanner);
  GetTextExtentPoint32A(dc, pausedBanner, length, &text);
  TextOutA(dc, (rect.right - text.cx) / 2, (rect.bottom - text.cy) / 2, pausedBanner, length);

  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  ReleaseDC(shell.window, dc);
}

static int D3DFECurrentDriverRendersWindowed(void) {
  // A driver index outside the table counts as able to render windowed, so the table is not read
  // out of range and no banner is painted.
  if (shell.driverIndex < 0 || shell.driverIndex >= D3DFE_MAX_DRIVERS) return 1;
  return drivers[shell.driverIndex].canRenderWindowed;
}

void D3DFEPauseDisplay(void) {
  if (shell.backBuffer && shell.directDraw && FAILED(shell.directDraw->FlipToGDISurface()))
    OutputDebugStringA("Tarvex *WARNING* : FlipToGDISurface() failed.\n");
  if (IsWindow(shell.window) && !D3DFECurrentDriverRendersWindowed()) D3DFEPaintBanner();
  shell.ignoreSizeMessages = 1;
  DrawMenuBar(shell.window);
  RedrawWindow(shell.window, NULL, NULL, RDW_FRAME);
  // Cleared outright, not restored: a caller that had set the flag finds it 0 afterwards.
  shell.ignoreSizeMessages = 0;
}
