// Print3D window display: the title bar and the body, each a panel with its
// text, between the overlay's device-state bracket.
#include "print3d.h"
#include "print3d_state.h"

// The title bar's height in virtual units; 0 when the title is hidden.
static float Print3DTitleBarHeight(const Print3DWindow* w) {
  if (!(w->flags & PRINT3D_TITLE_SHOWN)) {
    return 0.0f;
  }
  // A negative size takes a fixed height of 24; otherwise size 1.0 gives 23.5 + 16 = 39.5.
  return w->titleSize >= 0.0f ? w->titleSize * 23.5f + 16.0f : 24.0f;
}

static void Print3DDisplayTitle(DWORD window, const Print3DWindow* w, float barHeight) {
  if (!(w->flags & PRINT3D_NO_PANELS)) {
    D3DTPrint3DDrawPanel(window, w->titleBarColour, 0.0f, w->x, w->y, w->width, barHeight);
  }
  D3DTPrint3DRenderText(window, 0.0f, w->x + 6.0f, w->y + 7.0f, w->titleSize, w->leftTitleColour, w->leftTitle);
  // Right-aligned, but never over the left title.
  float right = w->width - D3DTPrint3DTextWidth(w->titleSize, w->rightTitle) - 6.0f;
  // D3DTPrint3DSetTitle stores titleWidth as the left title's width plus 10, and that title starts
  // 6 in, so a pushed right title still begins 4 units after it ends.
  if (right < w->titleWidth) {
    right = w->titleWidth;
  }
  D3DTPrint3DRenderText(window, 0.0f, w->x + right, w->y + 7.0f, w->titleSize, w->rightTitleColour, w->rightTitle);
}

static void Print3DDisplayBody(DWORD window, const Print3DWindow* w, float top) {
  if (!(w->flags & PRINT3D_NO_PANELS)) {
    D3DTPrint3DDrawPanel(window, w->windowColour, 0.0f, w->x, top, w->width, w->height);
  }
  // Size 0.5 puts rows 14.5 apart, and a negative size 12. Print3DFittedHeight uses the same 29
  // and 12, so a change here has to be made there as well.
  float step = w->bodySize >= 0.0f ? w->bodySize * 29.0f : 12.0f;
  for (DWORD row = 0; row < w->rows; row++) {
    D3DTPrint3DRenderText(window, 0.0f, w->x + 6.0f, top + 6.0f + (float)row * step, w->bodySize, w->textColour,
                          &w->text[row * w->rowStride]);
  }
}

void D3DTPrint3DDisplayWindow(DWORD window) {
  if (!print3d.ready) {
    OutputDebugStringA(
        "D3DTPrint3DDisplayWindow : You must call D3DTPrint3DSetTextures() at least ONCE\n"
        "before using this function!!!\n");
    return;
  }
  const Print3DWindow* w = Print3DWindowInUse(window);
  if (!w) {
    return;
  }
  // The early returns stand before this call, so each change of device state is matched by the
  // closing call with 1.
  D3DTPrint3DRenderStates(0);
  // A hidden title gives height 0, so the body then starts at w->y.
  float barHeight = Print3DTitleBarHeight(w);
  if (w->flags & PRINT3D_TITLE_SHOWN) {
    Print3DDisplayTitle(window, w, barHeight);
  }
  if (w->flags & PRINT3D_BODY_SHOWN) {
    Print3DDisplayBody(window, w, w->y + barHeight);
  }
  D3DTPrint3DRenderStates(1);
}
