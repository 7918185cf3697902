// Print3D windows: the window table, creation and deletion, flags, placement,
// titles, fitting the size to the text, and the titled windows.
#include <cstdlib>
#include <cstring>

#include "print3d.h"
#include "print3d_state.h"

// Keeps a fixed table of text windows, addressed by number, with the calls that create, style,
// size and free them. Creation takes the slot at print3dWindowCounter, allocates its buffers and
// sets defaults; the calls that take a window number ignore one out of range. Setting titles and
// fitting sizes need a slot in use, because they touch its buffers. A fit measures the stored
// titles and rows, so text has to be written before it can count.
Print3DWindow print3dWindows[PRINT3D_MAX_WINDOWS];
// Starts at 1 and wraps back to 1, since D3DTPrint3DCreateWindow returns 0 for failure.
DWORD print3dWindowCounter = 1;

// A text buffer larger than this is refused as if memory had run out: a row
// count or width this large is a mistake, not a window.
#define PRINT3D_MAX_TEXT_BYTES (16u << 20)

// Checks the range alone, so the slot may be free. The -1 from D3DTPrint3DCreateTitledWindow
// becomes 4294967295 as a DWORD and is refused.
Print3DWindow* Print3DFindWindow(DWORD window) {
  return window < PRINT3D_MAX_WINDOWS ? &print3dWindows[window] : nullptr;
}

Print3DWindow* Print3DWindowInUse(DWORD window) {
  Print3DWindow* w = Print3DFindWindow(window);
  return w && (w->flags & PRINT3D_IN_USE) ? w : nullptr;
}

static void Print3DFreeBuffers(Print3DWindow* w) {
  free(w->text);
  free(w->leftTitle);
  free(w->rightTitle);
  // Cleared because a refused allocation leads to another call on the same slot, which would
  // otherwise free the old buffers twice.
  w->text = nullptr;
  w->leftTitle = nullptr;
  w->rightTitle = nullptr;
}

static void Print3DSetDefaults(Print3DWindow* w, DWORD maxCharacters, DWORD rows) {
  w->flags = PRINT3D_IN_USE | PRINT3D_BODY_SHOWN | PRINT3D_TITLE_SHOWN;
  // One extra byte per row holds the terminator: 80 characters give a stride of 81, and row 2
  // starts at byte 162.
  w->rowStride = maxCharacters + 1;
  w->rows = rows;
  w->cursor = 0;
  w->titleSize = 1.0f;
  w->titleWidth = 0.0f;
  w->leftTitleColour = 0xFFFFFF00;
  w->rightTitleColour = 0xFFFFFF00;
  w->titleBarColour = 0xFF3030FF;
  w->bodySize = 0.5f;
  w->textColour = 0xFFFFFFFF;
  w->windowColour = 0xFF8080FF;
  w->x = 0.0f;
  w->y = 0.0f;
  w->width = 20.0f;
  w->height = 20.0f;
}

static int Print3DAllocateBuffers(Print3DWindow* w, DWORD maxCharacters, DWORD rows) {
  unsigned long long textBytes = ((unsigned long long)maxCharacters + 2) * ((unsigned long long)rows + 2);
  if (textBytes > PRINT3D_MAX_TEXT_BYTES) {
    return 0;
  }
  w->text = (char*)calloc((size_t)textBytes, 1);
  w->leftTitle = (char*)calloc(PRINT3D_TITLE_BYTES, 1);
  w->rightTitle = (char*)calloc(PRINT3D_TITLE_BYTES, 1);
  return w->text && w->leftTitle && w->rightTitle;
}

DWORD D3DTPrint3DCreateWindow(DWORD maxCharacters, DWORD rows) {
  if (print3dWindowCounter >= PRINT3D_MAX_WINDOWS) {
    print3dWindowCounter = 1;
    OutputDebugStringA("\nD3DTPrint3DCreateWindow WARNING: MAX_WINDOWS overflow.\n");
  }
  DWORD window = print3dWindowCounter;
  Print3DWindow* w = &print3dWindows[window];
  // After a wrap the slot may still hold an older window. It is deleted so that its buffers are
  // not lost, and its number then refers to the new window.
  if (w->flags & PRINT3D_IN_USE) {
    D3DTPrint3DDeleteWindow(window);
  }
  // A row needs room for one character, and a window for one row: smaller
  // requests would leave rows without their terminators.
  if (maxCharacters < 1) {
    maxCharacters = 1;
  }
  if (rows < 1) {
    rows = 1;
  }
  if (!Print3DAllocateBuffers(w, maxCharacters, rows)) {
    OutputDebugStringA("\nD3DTPrint3DCreateWindow : No memory enough for Text Buffer.\n");
    Print3DFreeBuffers(w);
    w->flags = 0;
    return 0;
  }
  Print3DSetDefaults(w, maxCharacters, rows);
  // Advances only on success, so a failed creation leaves the same slot to be tried next time.
  print3dWindowCounter++;
  return window;
}

void D3DTPrint3DDeleteWindow(DWORD window) {
  Print3DWindow* w = Print3DFindWindow(window);
  if (!w) {
    return;
  }
  if (w->flags & PRINT3D_IN_USE) {
    Print3DFreeBuffers(w);
  }
  w->flags = 0;
}

void D3DTPrint3DDeleteAllWindows() {
  for (DWORD window = 0; window < PRINT3D_MAX_WINDOWS; window++) {
    D3DTPrint3DDeleteWindow(window);
  }
}

void D3DTPrint3DSetWindowFlags(DWORD window, DWORD bits) {
  Print3DWindow* w = Print3DFindWindow(window);
  if (!w) {
    return;
  }
  if (bits & P3DW_SHOW_BODY) {
    w->flags |= PRINT3D_BODY_SHOWN;
  }
  // Hide bits are tested after show bits, so hiding wins when both are given.
  if (bits & P3DW_HIDE_BODY) {
    w->flags &= ~(DWORD)PRINT3D_BODY_SHOWN;
  }
  if (bits & P3DW_SHOW_TITLE) {
    w->flags |= PRINT3D_TITLE_SHOWN;
  }
  if (bits & P3DW_HIDE_TITLE) {
    w->flags &= ~(DWORD)PRINT3D_TITLE_SHOWN;
  }
  if (bits & P3DW_OPAQUE) {
    w->flags |= PRINT3D_OPAQUE_PANELS;
  }
  if (bits & P3DW_NO_PANELS) {
    w->flags |= PRINT3D_NO_PANELS;
  }
  // Fitted after the title bits are applied, as the width counts the titles only while they are
  // shown.
  if (bits & P3DW_AUTO_SIZE) {
    w->flags |= PRINT3D_AUTO_SIZE;
    D3DTPrint3DAdjustWindowSize(window, 0);
  }
  if (bits & P3DW_PLAIN_PANELS) {
    w->flags |= PRINT3D_PLAIN_PANELS;
  }
}

void D3DTPrint3DSetWindow(DWORD window, DWORD windowColour, DWORD textColour, float bodySize, float x, float y,
                          float width, float height) {
  Print3DWindow* w = Print3DFindWindow(window);
  if (!w) {
    return;
  }
  w->windowColour = windowColour;
  w->textColour = textColour;
  w->bodySize = bodySize;
  // Positions and sizes come in as percentages of a 640 by 480 space: x = 50 becomes 320 and y =
  // 50 becomes 240.
  w->x = x * 6.4f;
  w->y = y * 4.8f;
  w->width = width * 6.4f;
  w->height = height * 4.8f;
}

static void Print3DCopyTitle(char* destination, const char* text) {
  // A null title leaves the earlier one in place; a long one is cut to PRINT3D_TITLE_BYTES - 1
  // characters.
  if (text) {
    strncpy(destination, text, PRINT3D_TITLE_BYTES - 1);
    destination[PRINT3D_TITLE_BYTES - 1] = '\0';
  }
}

void D3DTPrint3DSetTitle(DWORD window, DWORD titleBarColour, float titleSize, DWORD leftTitleColour,
                         const char* leftTitle, DWORD rightTitleColour, const char* rightTitle) {
  Print3DWindow* w = Print3DWindowInUse(window);
  if (!w) {
    return;
  }
  w->titleBarColour = titleBarColour;
  w->titleSize = titleSize;
  w->leftTitleColour = leftTitleColour;
  w->rightTitleColour = rightTitleColour;
  Print3DCopyTitle(w->leftTitle, leftTitle);
  Print3DCopyTitle(w->rightTitle, rightTitle);
  w->titleWidth = D3DTPrint3DTextWidth(titleSize, w->leftTitle) + 10.0f;
}

static float Print3DFittedWidth(const Print3DWindow* w) {
  float width = 0.0f;
  if (w->flags & PRINT3D_TITLE_SHOWN) {
    width =
        D3DTPrint3DTextWidth(w->titleSize, w->leftTitle) + D3DTPrint3DTextWidth(w->titleSize, w->rightTitle) + 12.0f;
  }
  for (DWORD row = 0; row < w->rows; row++) {
    float rowWidth = D3DTPrint3DTextWidth(w->bodySize, &w->text[row * w->rowStride]);
    if (rowWidth > width) {
      width = rowWidth;
    }
  }
  // The net margin is 14, so a widest row of 100 gives 114.
  return width - 2.0f + 16.0f;
}

// Rows down to the last one that holds text; at least one.
static DWORD Print3DUsedRows(const Print3DWindow* w) {
  if (w->cursor == 0 || w->rows < 2) {
    return 1;
  }
  // Searching from the bottom keeps blank rows between text in the count: text in rows 0 and 3
  // gives 4.
  for (DWORD row = w->rows - 1; row > 0; row--) {
    if (w->text[row * w->rowStride] != '\0') {
      return row + 1;
    }
  }
  return 1;
}

static float Print3DFittedHeight(const Print3DWindow* w) {
  float rows = (float)Print3DUsedRows(w);
  // Three rows at size 0.5 give 3 * 14.5 + 16 = 59.5. The title bar is not included, as the body
  // is drawn below it.
  return w->bodySize > 0.0f ? rows * w->bodySize * 29.0f + 16.0f : rows * 12.0f + 16.0f;
}

void D3DTPrint3DAdjustWindowSize(DWORD window, int mode) {
  Print3DWindow* w = Print3DWindowInUse(window);
  if (!w) {
    return;
  }
  // Mode 0 fits both dimensions, 1 the width and 2 the height; other values change nothing.
  if (mode == 0 || mode == 1) {
    w->width = Print3DFittedWidth(w);
  }
  if (mode == 0 || mode == 2) {
    w->height = Print3DFittedHeight(w);
  }
}

// Returns the window's number, 0 when creation fails, or -1 when there is neither title nor body.
int D3DTPrint3DCreateTitledWindow(float x, float y, DWORD maxCharacters, const char* title, const char* body) {
  if (!title && !body) {
    return -1;
  }
  DWORD window = D3DTPrint3DCreateWindow(maxCharacters, title ? 50 : 1);
  if (window == 0) {
    return 0;
  }
  if (title) {
    D3DTPrint3DSetWindow(window, 0xE02030FF, 0xFFFFFFFF, 0.5f, x, y, 20.0f, 20.0f);
    // The right title is the four key icons: F1, F2, F3 and Esc.
    D3DTPrint3DSetTitle(window, 0xE02020B0, 0.6f, 0xFFFFFF30, title, 0xFFFFFF30, "\x01\x02\x03\x04");
  } else {
    D3DTPrint3DSetWindow(window, 0xE02020B0, 0xFFFFFF30, 0.5f, x, y, 20.0f, 20.0f);
  }
  if (body) {
    // The "%s" keeps percent signs in the body literal. The text goes in before the flags are set,
    // so the fit they trigger measures it.
    D3DTPrint3DWindowOutput(window, "%s", body);
  }
  DWORD flags = P3DW_AUTO_SIZE;
  if (!body) {
    flags |= P3DW_HIDE_BODY;
  }
  if (!title) {
    flags |= P3DW_HIDE_TITLE;
  }
  D3DTPrint3DSetWindowFlags(window, flags);
  return (int)window;
}
