// The program's entry: binds the application to the shell and runs the shell.
#include "platform/win32.h"
#include "tarvex.h"

extern const D3DFEApplication placeholderApplication;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand) {
  D3DFERegisterApplication(&placeholderApplication);
  return D3DFEWinMain(instance, previousInstance, commandLine, showCommand);
}
