// The shell's menu bar and keys: built from the display configuration and the
// application's own menu, marked from the current rendering selection and the video
// memory, and the merged accelerator table that the main loop translates keys with.
#pragma once

#include "platform/win32.h"

// Command numbers: each group is a base plus the row of its table, so a row that
// is left out of a menu keeps its number free.
enum D3DFECommand {
  D3DFECMD_EXIT = 19802,
  D3DFECMD_SCREEN_CAPTURE = 19803,
  D3DFECMD_INFORMATION = 19804,
  D3DFECMD_DRIVER_FIRST = 29810,   // + driver row, 0 to 4
  D3DFECMD_DEVICE_FIRST = 29820,   // + device row, 0 to 9
  D3DFECMD_VSYNC = 39805,
  D3DFECMD_ZBUFFER = 39810,
  D3DFECMD_ZFORMAT_FIRST = 39811,  // + format row, 0 to 7
  D3DFECMD_SINGLE_BUFFER = 39820,  // 39819 + buffering
  D3DFECMD_DOUBLE_BUFFER = 39821,
  D3DFECMD_TRIPLE_BUFFER = 39822,
  D3DFECMD_CLEAR = 39823,
  D3DFECMD_FULL_SCREEN = 49809,
  D3DFECMD_MODE_FIRST = 49810      // + mode row, 0 to 51
};

#define D3DFE_SHELL_ACCELERATORS 7

// Builds the whole menu bar again and puts it on the window; 1 always (failures
// to create a menu are only reported).
int D3DFEBuildMenus();
// Check marks and greyed items from the current selection and the video memory.
void D3DFEUpdateMenus();
// The application's accelerators followed by the shell's seven keys.
void D3DFEMergeAccelerators();
// Detaches the application's submenus (they belong to it) and destroys the menu
// bar with everything the shell made; every menu handle ends null. Part of the
// release of everything.
void D3DFEReleaseMenus();
