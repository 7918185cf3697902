// One-line diagnostics on the debugger output and the shell's message boxes. Every
// formatted text goes through messageText, bounded to its size.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "shell_state.h"

static void D3DFEFormatInto(const char* format, va_list arguments) {
  vsnprintf(messageText, sizeof(messageText), format, arguments);
}

void D3DFEDebugPrint(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  D3DFEFormatInto(format, arguments);
  va_end(arguments);
  OutputDebugStringA(messageText);
}

const char* D3DFEFormat(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  D3DFEFormatInto(format, arguments);
  va_end(arguments);
  return messageText;
}

int D3DFEMessageBox(const char* text, UINT flags) { return MessageBoxA(shell.window, text, shell.caption, flags); }

void D3DFECopyText(char* destination, const char* source, size_t size) {
  if (!destination || size == 0) return;
  if (!source) source = "";
  size_t length = strlen(source);
  if (length > size - 1) length = size - 1;
  memcpy(destination, source, length);
  destination[length] = '\0';
}
