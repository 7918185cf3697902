// The program's entry: binds the demonstration to the shell and runs the shell.
#include "platform/win32.h"
#include "tarvex.h"
#include "vantrel.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand) {
  D3DFERegisterApplication(&vantrelApplication);
  return D3DFEWinMain(instance, previousInstance, commandLine, showCommand);
}
