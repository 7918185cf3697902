// Print3D window output: formatted text appended to a window's body like a
// terminal, with word wrap at spaces, long words cut at the row's end, and
// scrolling once a character has to go below the last row.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "print3d.h"
#include "print3d_state.h"

// Where the next character goes, kept in step with the window's cursor.
struct Print3DPen {
  DWORD row;
  DWORD column;
};

// Characters after position `i` up to the next space, newline or the end.
static DWORD Print3DWordLength(const char* text, size_t length, size_t i) {
  DWORD count = 0;
  for (size_t j = i + 1; j < length && text[j] != ' ' && text[j] != '\n'; j++) {
    count++;
  }
  return count;
}

static void Print3DEndRow(Print3DWindow* w, Print3DPen* pen) {
  w->text[w->cursor] = '\0';
  pen->row++;
  pen->column = 0;
  w->cursor = pen->row * w->rowStride;
}

static void Print3DScroll(Print3DWindow* w, Print3DPen* pen) {
  DWORD stride = w->rowStride;
  memmove(w->text, w->text + stride, (size_t)stride * (w->rows - 1));
  memset(w->text + (size_t)stride * (w->rows - 1), 0, stride);
  w->cursor -= stride;
  pen->row--;
  pen->column = 0;
}

static void Print3DPutCharacter(Print3DWindow* w, Print3DPen* pen, const char* text, size_t length, size_t i) {
  DWORD stride = w->rowStride;
  DWORD max = stride - 1;
  char c = text[i];
  if (c == ' ') {
    // The next word no longer fits on this row: the space ends the row and goes.
    DWORD word = Print3DWordLength(text, length, i);
    if (word + 2 < stride && pen->column + word + 2 > stride) {
      Print3DEndRow(w, pen);
      return;
    }
  }
  if (pen->column == max) {
    w->text[w->cursor] = '\0';
    w->cursor++;
    pen->row++;
    pen->column = 0;
  }
  if (pen->row >= w->rows) {
    Print3DScroll(w, pen);
  }
  if (c == '\n') {
    Print3DEndRow(w, pen);
    return;
  }
  w->text[w->cursor] = c;
  w->cursor++;
  pen->column++;
}

void D3DTPrint3DWindowOutput(DWORD window, const char* format, ...) {
  Print3DWindow* w = Print3DWindowInUse(window);
  if (!w || !format) {
    return;
  }
  size_t size = ((size_t)w->rows + 1) * ((size_t)w->rowStride + 1);
  char* text = (char*)malloc(size);
  if (!text) {
    return;
  }
  va_list args;
  va_start(args, format);
  vsnprintf(text, size, format, args);
  va_end(args);

  size_t length = strlen(text);
  Print3DPen pen = {w->cursor / w->rowStride, w->cursor % w->rowStride};
  for (size_t i = 0; i < length; i++) {
    Print3DPutCharacter(w, &pen, text, length, i);
  }
  free(text);
  if (w->flags & PRINT3D_AUTO_SIZE) {
    D3DTPrint3DAdjustWindowSize(window, 0);
  }
}
