// The shell's global records. Zero-initialised as a program image is;
// D3DFESetDefaults gives the fields their start values.
#include "shell_state.h"

ShellState shell;
char messageText[D3DFE_MESSAGE_TEXT_SIZE];
BOOL cursorShown = 1;

DriverRecord drivers[D3DFE_MAX_DRIVERS];
DisplayModeRecord modes[D3DFE_MAX_MODES][D3DFE_MAX_DRIVERS];
DWORD modeCount[D3DFE_MAX_DRIVERS];
int defaultMode[D3DFE_MAX_DRIVERS];
DeviceRecord devices[D3DFE_MAX_DEVICES][D3DFE_MAX_DRIVERS];
DWORD deviceCount[D3DFE_MAX_DRIVERS];
