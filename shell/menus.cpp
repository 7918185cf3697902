// The menu bar: File (the application's File items, capture, exit), Devices
// (drivers and the current driver's devices), Buffering (VSync, Z-buffer and its
// formats, buffering, clear), Modes (full screen and the driver's display modes),
// then the application's own menus. Built again at every set-up for the driver and
// device being set up; the application's submenus are shared, never copied.
#include <stdio.h>
#include <string.h>

#include "menus.h"
#include "shell_state.h"

// Builds the window's menu bar from the display tables and the application's own menu, keeps its
// check marks and grey states in step with the current selection, and makes the accelerator table
// that sends the same commands. The handles live in the shared shell state, and each item's
// command id is a base plus a table index, so the update pass can find items without knowing their
// positions. An update first sets marks and enables items, then greys what the device's depth or
// the video memory rules out. Submenus borrowed from the application must be detached before the
// bar is destroyed, because Windows destroys attached submenus with their parent.
#define D3DFE_MENU_LABEL_SIZE 101  // labels of the application's menus: at most 100 characters

static int D3DFEFlag(DWORD bit) { return (shell.programFlags & bit) != 0; }

// Folds only the letters a to z. The loop stops at the end of the shorter text, so the last
// comparison succeeds only when both ended together: "file" equals "File", but "Files" does not.
static int D3DFESameTextIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; a++, b++) {
    char x = (*a >= 'a' && *a <= 'z') ? (char)(*a - 'a' + 'A') : *a;
    char y = (*b >= 'a' && *b <= 'z') ? (char)(*b - 'a' + 'A') : *b;
    if (x != y) return 0;
  }
  return *a == *b;
}

// Building the File menu, appending the other menus and detaching them all rely on this test. They
// must agree, or a submenu could appear twice or miss being detached before the destroy.
static int D3DFEIsFileLabel(const char* label) {
  return D3DFESameTextIgnoringCase(label, "File") || D3DFESameTextIgnoringCase(label, "&File");
}

// The buffer must hold D3DFE_MENU_LABEL_SIZE bytes. Items without text, such as separators, give
// an empty label, and longer texts are cut to 100 characters.
static void D3DFEMenuLabel(HMENU menu, int position, char* label) {
  label[0] = '\0';
  if (GetMenuStringA(menu, (UINT)position, label, D3DFE_MENU_LABEL_SIZE, MF_BYPOSITION) <= 0) label[0] = '\0';
  label[D3DFE_MENU_LABEL_SIZE - 1] = '\0';
}

// A null menu is skipped, so when one popup could not be created the rest of the bar is still
// built.
static void D3DFEAppendItem(HMENU menu, UINT id, const char* label) {
  if (menu) AppendMenuA(menu, MF_STRING, id, label);
}

static void D3DFEAppendSeparator(HMENU menu) {
  if (menu) AppendMenuA(menu, MF_SEPARATOR, 0, NULL);
}

static void D3DFEAppendPopup(HMENU menu, HMENU popup, const char* label) {
  // With MF_POPUP the id argument carries the submenu handle. From here on, destroying the parent
  // destroys the popup too.
  if (menu && popup) AppendMenuA(menu, MF_POPUP, (UINT_PTR)popup, label);
}

// Removes (without destroying) the item of `menu` that opens `popup`.
static void D3DFERemovePopup(HMENU menu, HMENU popup) {
  if (!menu || !popup) return;
  // Walks from the end because each removal moves the later items down one position.
  for (int position = GetMenuItemCount(menu) - 1; position >= 0; position--) {
    if (GetSubMenu(menu, position) == popup) RemoveMenu(menu, (UINT)position, MF_BYPOSITION);
  }
}

// Null when either index lies outside the table, including the -1 of a failed device search;
// callers use it as their validity test.
static const DeviceRecord* D3DFECurrentDevice() {
  if (shell.driverIndex < 0 || shell.driverIndex >= D3DFE_MAX_DRIVERS) return NULL;
  if (shell.deviceIndex < 0 || shell.deviceIndex >= D3DFE_MAX_DEVICES) return NULL;
  return &devices[shell.deviceIndex][shell.driverIndex];
}

static const DriverRecord* D3DFECurrentDriver() {
  if (shell.driverIndex < 0 || shell.driverIndex >= D3DFE_MAX_DRIVERS) return NULL;
  return &drivers[shell.driverIndex];
}

static int D3DFEDriverFlipsWithoutVSync() {
  const DriverRecord* driver = D3DFECurrentDriver();
  // Only drivers able to flip without waiting for the vertical blank get the VSync item, since
  // D3DFEFlip relies on DDFLIP_NOVSYNC when vsync is off.
  return driver && (driver->halCaps.dwCaps2 & DDCAPS2_FLIPNOVSYNC);
}

static DWORD D3DFECurrentModeCount() {
  if (shell.driverIndex < 0 || shell.driverIndex >= D3DFE_MAX_DRIVERS) return 0;
  DWORD count = modeCount[shell.driverIndex];
  return count < D3DFE_MAX_MODES ? count : D3DFE_MAX_MODES;
}

static DWORD D3DFECurrentDeviceCount() {
  if (shell.driverIndex < 0 || shell.driverIndex >= D3DFE_MAX_DRIVERS) return 0;
  DWORD count = deviceCount[shell.driverIndex];
  return count < D3DFE_MAX_DEVICES ? count : D3DFE_MAX_DEVICES;
}

static DWORD D3DFECurrentZFormatCount() {
  const DeviceRecord* device = D3DFECurrentDevice();
  if (!device) return 0;
  return device->zBufferFormatCount < D3DFE_MAX_ZBUFFER_FORMATS ? device->zBufferFormatCount
                                                                 : D3DFE_MAX_ZBUFFER_FORMATS;
}

static DWORD D3DFEDriverCount() { return shell.driverCount < D3DFE_MAX_DRIVERS ? shell.driverCount : D3DFE_MAX_DRIVERS; }

// ---------------------------------------------------------------------------
// D3DFEBuildMenus
// ---------------------------------------------------------------------------

static HMENU D3DFECreatePopup(const char* failure) {
  HMENU menu = CreatePopupMenu();
  if (!menu) OutputDebugStringA(failure);
  return menu;
}

// The items of one of the application's File submenus, as they are right now.
static void D3DFECopyFileItems(HMENU source) {
  char label[D3DFE_MENU_LABEL_SIZE];
  int count = GetMenuItemCount(source);
  for (int position = 0; position < count; position++) {
    D3DFEMenuLabel(source, position, label);
    HMENU submenu = GetSubMenu(source, position);
    if (submenu) {
      // The nested submenu is attached by handle, so for now it hangs under both the application's
      // menu and the shell's File menu.
      D3DFEAppendPopup(shell.fileMenu, submenu, label);
      continue;
    }
    // The state carries the checked and greyed bits into the copy. GetMenuState answers -1 for an
    // item it cannot find, which then becomes a plain text item.
    UINT state = GetMenuState(source, (UINT)position, MF_BYPOSITION);
    if (state == (UINT)-1) state = MF_STRING;
    // The copy carries a text: a picture or owner-drawn item would take the label
    // for a handle.
    state &= ~(UINT)(MF_BITMAP | MF_OWNERDRAW | MF_POPUP);
    // The copy keeps the source item's id, so choosing it sends the same command as the original.
    if (shell.fileMenu)
      AppendMenuA(shell.fileMenu, state, GetMenuItemID(source, position), (state & MF_SEPARATOR) ? NULL : label);
  }
}

static void D3DFEBuildFileMenu() {
  shell.fileMenu = D3DFECreatePopup("Tarvex *WARNING* : Failed to create System menu in BuildMenus().\n");
  D3DFEAppendPopup(shell.menuBar, shell.fileMenu, "&File");
  if (shell.appMenu) {
    char label[D3DFE_MENU_LABEL_SIZE];
    int count = GetMenuItemCount(shell.appMenu);
    for (int position = 0; position < count; position++) {
      D3DFEMenuLabel(shell.appMenu, position, label);
      HMENU submenu = GetSubMenu(shell.appMenu, position);
      // Each top-level submenu labelled File is merged in turn, with a separator after it to keep
      // its items apart from the shell's.
      if (!submenu || !D3DFEIsFileLabel(label)) continue;
      D3DFECopyFileItems(submenu);
      D3DFEAppendSeparator(shell.fileMenu);
    }
  }
  D3DFEAppendItem(shell.fileMenu, D3DFECMD_SCREEN_CAPTURE, "&Screen capture\tF12");
  D3DFEAppendSeparator(shell.fileMenu);
  D3DFEAppendItem(shell.fileMenu, D3DFECMD_EXIT, "&Exit\tAlt+F4");
}

// When both flags are set, primary-only wins because it is tested first.
static int D3DFEDriverListed(DWORD driver) {
  if (D3DFEFlag(D3DFE_PF_PRIMARY_ONLY)) return driver == 0;
  if (D3DFEFlag(D3DFE_PF_FORCE_SECONDARY)) return driver == 1;
  return 1;
}

static void D3DFEBuildDevicesMenu() {
  shell.devicesMenu = D3DFECreatePopup("Tarvex *WARNING* : Failed to create Devices menu in D3DFEBuildMenus().\n");
  D3DFEAppendPopup(shell.menuBar, shell.devicesMenu, "&Devices");
  for (DWORD i = 0; i < D3DFEDriverCount(); i++) {
    // The id follows the driver's index, not its place in the menu. With the secondary forced, the
    // single driver item still has the id D3DFECMD_DRIVER_FIRST + 1.
    if (D3DFEDriverListed(i)) D3DFEAppendItem(shell.devicesMenu, D3DFECMD_DRIVER_FIRST + i, drivers[i].description);
  }
  D3DFEAppendSeparator(shell.devicesMenu);
  for (DWORD d = 0; d < D3DFECurrentDeviceCount(); d++) {
    const DeviceRecord* device = &devices[d][shell.driverIndex];
    // Hides the device that D3DFEFindDevice also refuses under this flag; the devices after it
    // keep their own indices in their ids.
    if (D3DFEFlag(D3DFE_PF_NO_TNLHAL) && device->caps.deviceGUID == IID_IDirect3DTnLHalDevice) continue;
    D3DFEAppendItem(shell.devicesMenu, D3DFECMD_DEVICE_FIRST + d, device->name);
  }
}

// "ZBuffer %d bits", or for a stencil format "ZBuffer Z:%d S:%d  (%s)" with the
// order of the two parts in the texel.
static int D3DFEZFormatLabel(const DDPIXELFORMAT* format, char* label, size_t size) {
  if (!(format->dwFlags & DDPF_STENCILBUFFER)) {
    snprintf(label, size, "ZBuffer %d bits", (int)format->dwZBufferBitDepth);
    return 1;
  }
  // Returning 0 makes the caller leave the format out: stencil formats are listed only when the
  // program asked for a stencil.
  if (!D3DFEFlag(D3DFE_PF_STENCIL)) return 0;
  WORD zBits = (WORD)D3DFECountBits(format->dwZBitMask);
  WORD stencilBits = (WORD)D3DFECountBits(format->dwStencilBitMask);
  // The part with the larger mask sits in the higher bits. A Z mask of 0xFFFFFF00 with a stencil
  // mask of 0x000000FF gives "ZBuffer Z:24 S:8  (ZS)".
  snprintf(label, size, "ZBuffer Z:%d S:%d  (%s)", (int)zBits, (int)stencilBits,
           format->dwZBitMask > format->dwStencilBitMask ? "ZS" : "SZ");
  return 1;
}

static void D3DFEAppendZFormats() {
  const DeviceRecord* device = D3DFECurrentDevice();
  DWORD count = D3DFECurrentZFormatCount();
  // A single format leaves nothing to choose, so the list appears only from two formats up.
  if (!device || count <= 1) return;
  char label[64];
  for (DWORD i = 0; i < count; i++) {
    if (D3DFEZFormatLabel(&device->zBufferFormats[i], label, sizeof(label)))
      D3DFEAppendItem(shell.bufferingMenu, D3DFECMD_ZFORMAT_FIRST + i, label);
  }
}

static int D3DFEZBufferForced() { return D3DFEFlag(D3DFE_PF_FORCE_ZBUFFER_ON | D3DFE_PF_FORCE_ZBUFFER); }
static int D3DFEBufferingForced() {
  return D3DFEFlag(D3DFE_PF_FORCE_SINGLEBUFFER | D3DFE_PF_FORCE_DOUBLEBUFFER | D3DFE_PF_FORCE_TRIPLEBUFFER);
}
static int D3DFEClearForced() { return D3DFEFlag(D3DFE_PF_FORCE_CLEAR_ON | D3DFE_PF_FORCE_CLEAR_OFF); }

static void D3DFEBuildBufferingMenu() {
  shell.bufferingMenu = D3DFECreatePopup("Tarvex *WARNING* : Failed to create Buffering menu in D3DFEBuildMenus().\n");
  D3DFEAppendPopup(shell.menuBar, shell.bufferingMenu, "&Buffering");
  if (D3DFEDriverFlipsWithoutVSync()) {
    D3DFEAppendItem(shell.bufferingMenu, D3DFECMD_VSYNC, "&VSync\tF4");
    D3DFEAppendSeparator(shell.bufferingMenu);
  }
  if (!D3DFEZBufferForced()) {
    D3DFEAppendItem(shell.bufferingMenu, D3DFECMD_ZBUFFER, "&Z Buffer\tF5");
    D3DFEAppendZFormats();
  }
  if (!D3DFEBufferingForced()) {
    D3DFEAppendSeparator(shell.bufferingMenu);
    if (!D3DFEFlag(D3DFE_PF_NO_SINGLEBUFFER))
      D3DFEAppendItem(shell.bufferingMenu, D3DFECMD_SINGLE_BUFFER, "&Single Buffer");
    D3DFEAppendItem(shell.bufferingMenu, D3DFECMD_DOUBLE_BUFFER, "&Double Buffer");
    if (!D3DFEFlag(D3DFE_PF_NO_TRIPLEBUFFER))
      D3DFEAppendItem(shell.bufferingMenu, D3DFECMD_TRIPLE_BUFFER, "&Triple Buffer");
  }
  if (!D3DFEClearForced()) {
    D3DFEAppendSeparator(shell.bufferingMenu);
    D3DFEAppendItem(shell.bufferingMenu, D3DFECMD_CLEAR, "&Clear\tF6");
  }
  // With all three groups forced away the menu is gone, VSync item or not. The
  // popup is destroyed too: nothing else would ever free it.
  if (D3DFEZBufferForced() && D3DFEBufferingForced() && D3DFEClearForced()) {
    // The popup must leave the bar before it is destroyed, or the bar would keep an item with a
    // dead handle. The null handle then tells D3DFEUpdateMenus to skip the buffering marks.
    D3DFERemovePopup(shell.menuBar, shell.bufferingMenu);
    if (shell.bufferingMenu) DestroyMenu(shell.bufferingMenu);
    shell.bufferingMenu = NULL;
  }
}

static void D3DFEBuildModesMenu() {
  shell.modesMenu = D3DFECreatePopup("Tarvex *WARNING* : Failed to create Modes menu in D3DFEBuildMenus().\n");
  D3DFEAppendPopup(shell.menuBar, shell.modesMenu, "&Modes");
  if (!D3DFEFlag(D3DFE_PF_FULLSCREEN_ONLY)) {
    D3DFEAppendItem(shell.modesMenu, D3DFECMD_FULL_SCREEN, "&Full Screen\tAlt+Enter");
    D3DFEAppendSeparator(shell.modesMenu);
  }
  char label[48];
  for (DWORD m = 0; m < D3DFECurrentModeCount(); m++) {
    const DisplayModeRecord* mode = &modes[m][shell.driverIndex];
    // Skipped modes leave gaps in the ids, so a command id minus D3DFECMD_MODE_FIRST is still the
    // index into modes.
    if (D3DFEFlag(D3DFE_PF_MODES_UPTO_1024) && mode->width > 1024) continue;
    snprintf(label, sizeof(label), "%ux%ux%u", (unsigned)mode->width, (unsigned)mode->height, (unsigned)mode->depth);
    D3DFEAppendItem(shell.modesMenu, D3DFECMD_MODE_FIRST + m, label);
  }
}

// Every top-level menu of the application other than File, after the shell's own.
static void D3DFEAppendApplicationMenus() {
  if (!shell.appMenu) return;
  char label[D3DFE_MENU_LABEL_SIZE];
  int count = GetMenuItemCount(shell.appMenu);
  for (int position = 0; position < count; position++) {
    D3DFEMenuLabel(shell.appMenu, position, label);
    if (D3DFEIsFileLabel(label)) continue;
    // A top-level item that opens no submenu gives a null handle here and is not carried over.
    D3DFEAppendPopup(shell.menuBar, GetSubMenu(shell.appMenu, position), label);
  }
}

// Answers 1 in every case: creation failures are only written to the debug output, and the append
// helpers pass over null handles.
int D3DFEBuildMenus() {
  if (D3DFEFlag(D3DFE_PF_NO_MENU)) return 1;
  // The old bar has to go first, so that the application's submenus are free to be attached to the
  // new one.
  if (shell.menuBar) D3DFEReleaseMenus();
  shell.menuBar = CreateMenu();
  if (!shell.menuBar) OutputDebugStringA("Tarvex *WARNING* : Failed to create main menu in BuildMenus().\n");
  D3DFEBuildFileMenu();
  D3DFEBuildDevicesMenu();
  D3DFEBuildBufferingMenu();
  D3DFEBuildModesMenu();
  D3DFEAppendApplicationMenus();
  // Attaching a menu can change the client area and send size messages during the call, so the
  // flag is raised around it, as D3DFEPlaceWindow does around SetWindowPos.
  shell.ignoreSizeMessages = 1;
  SetMenu(shell.window, shell.menuBar);
  DrawMenuBar(shell.window);
  shell.ignoreSizeMessages = 0;
  return 1;
}

// ---------------------------------------------------------------------------
// Release
// ---------------------------------------------------------------------------

// The application's submenus leave the shell's menus before those are destroyed,
// so they survive for the next build.
static void D3DFEDetachApplicationMenus() {
  if (!shell.appMenu || !shell.menuBar) return;
  char label[D3DFE_MENU_LABEL_SIZE];
  int count = GetMenuItemCount(shell.appMenu);
  for (int position = 0; position < count; position++) {
    D3DFEMenuLabel(shell.appMenu, position, label);
    if (D3DFEIsFileLabel(label)) {
      if (!shell.fileMenu) continue;
      for (int item = GetMenuItemCount(shell.fileMenu) - 1; item >= 0; item--) {
        // Any submenu found in the File menu came from the application, since the shell itself
        // adds only plain items and separators there. That makes it enough to remove every popup.
        if (GetSubMenu(shell.fileMenu, item)) RemoveMenu(shell.fileMenu, (UINT)item, MF_BYPOSITION);
      }
    } else {
      D3DFERemovePopup(shell.menuBar, GetSubMenu(shell.appMenu, position));
    }
  }
}

// Destroying the bar also destroys the shell's popups attached to it, so their handles are only
// cleared, not destroyed one by one.
void D3DFEReleaseMenus() {
  D3DFEDetachApplicationMenus();
  if (shell.menuBar) DestroyMenu(shell.menuBar);
  shell.menuBar = NULL;
  shell.fileMenu = NULL;
  shell.devicesMenu = NULL;
  shell.bufferingMenu = NULL;
  shell.modesMenu = NULL;
}

// ---------------------------------------------------------------------------
// D3DFEUpdateMenus
// ---------------------------------------------------------------------------

static void D3DFECheck(UINT id, int checked) {
  // A look-up by command searches the submenus as well, so the bar's handle is enough. An id that
  // was left out of the menus has no item to change, and the callers need not test for it.
  CheckMenuItem(shell.menuBar, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

static void D3DFEEnable(UINT id, int enabled) {
  EnableMenuItem(shell.menuBar, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

// Marks are cleared over the whole range before the current one is set, because CheckMenuItem does
// not uncheck the other items of a group.
static void D3DFEUpdateDevicesMarks() {
  for (DWORD i = 0; i < D3DFEDriverCount(); i++) D3DFECheck(D3DFECMD_DRIVER_FIRST + i, 0);
  D3DFECheck(D3DFECMD_DRIVER_FIRST + (UINT)shell.driverIndex, 1);
  for (DWORD d = 0; d < D3DFECurrentDeviceCount(); d++) D3DFECheck(D3DFECMD_DEVICE_FIRST + d, 0);
  D3DFECheck(D3DFECMD_DEVICE_FIRST + (UINT)shell.deviceIndex, 1);
}

static void D3DFEUpdateBufferingMarks() {
  D3DFECheck(D3DFECMD_VSYNC, shell.vsync == 1);
  // Enabled afresh at each update because the memory rules only ever grey; without this, an item
  // greyed once would stay grey after a change of device or mode.
  D3DFEEnable(D3DFECMD_ZBUFFER, 1);
  D3DFECheck(D3DFECMD_ZBUFFER, shell.zBufferOn == 1);
  for (DWORD i = 0; i < D3DFECurrentZFormatCount(); i++) {
    D3DFECheck(D3DFECMD_ZFORMAT_FIRST + i, 0);
    D3DFEEnable(D3DFECMD_ZFORMAT_FIRST + i, shell.zBufferOn == 1);
  }
  if (shell.zBufferOn == 1 && shell.zBufferFormatIndex >= 0 && shell.zBufferFormatIndex < D3DFE_MAX_ZBUFFER_FORMATS)
    D3DFECheck(D3DFECMD_ZFORMAT_FIRST + (UINT)shell.zBufferFormatIndex, 1);
  for (UINT id = D3DFECMD_SINGLE_BUFFER; id <= D3DFECMD_TRIPLE_BUFFER; id++) {
    D3DFECheck(id, 0);
    // The choice of buffering applies to full screen only; in a window the frame is copied from
    // the back buffer whatever the setting.
    D3DFEEnable(id, shell.fullScreen);
  }
  if (shell.fullScreen) {
    // The id is worked out from the buffer count, which needs the three buffering ids to be
    // consecutive and in this order: 1 gives Single, 3 gives Triple.
    if (shell.buffering >= 1 && shell.buffering <= 3)
      D3DFECheck(D3DFECMD_SINGLE_BUFFER - 1 + shell.buffering, 1);
    else
      OutputDebugStringA("Tarvex *WARNING* : Incorrect value for Buffering Mode\n");
  }
  D3DFECheck(D3DFECMD_CLEAR, shell.clearFrame == 1);
}

static void D3DFEUpdateModesMarks() {
  for (DWORD m = 0; m < D3DFECurrentModeCount(); m++) D3DFECheck(D3DFECMD_MODE_FIRST + m, 0);
  D3DFECheck(D3DFECMD_FULL_SCREEN, shell.fullScreen);
  if (shell.fullScreen && shell.modeIndex >= 0 && shell.modeIndex < D3DFE_MAX_MODES)
    D3DFECheck(D3DFECMD_MODE_FIRST + (UINT)shell.modeIndex, 1);
}

// A mode is selectable when the current device renders at its depth.
static void D3DFEUpdateModeDepthSupport() {
  const DeviceRecord* device = D3DFECurrentDevice();
  for (DWORD m = 0; m < D3DFECurrentModeCount(); m++) {
    DisplayModeRecord* mode = &modes[m][shell.driverIndex];
    // Sets selectable to 1 or 0 anew from the device's render depths. It must run before the
    // memory pass, which only lowers the value and would otherwise be undone.
    mode->selectable = device && (D3DFEBitDepthFlag(mode->depth) & device->caps.dwDeviceRenderBitDepth) ? 1 : 0;
    D3DFEEnable(D3DFECMD_MODE_FIRST + m, mode->selectable);
  }
}

// The render size, depth, surface count and memory the memory rules compare with.
struct D3DFEMemoryFigures {
  // In full screen, surfaces is the whole buffer count and memory the driver's total. In a window,
  // one surface is set against the free memory.
  DWORD width, height, depth, surfaces, memory;
  // Stays 0 when the current format index is not valid for the device, and the Z-buffer then
  // counts as taking no room.
  DWORD currentZBits;
  int singlePool;
  DWORD zMemory;
  DWORD totalMemory;
};

static void D3DFEMeasureMenuFigures(D3DFEMemoryFigures* f) {
  const DriverRecord* driver = D3DFECurrentDriver();
  if (shell.fullScreen && shell.modeIndex >= 0 && shell.modeIndex < D3DFE_MAX_MODES) {
    const DisplayModeRecord* mode = &modes[shell.modeIndex][shell.driverIndex];
    f->width = mode->width;
    f->height = mode->height;
    f->depth = mode->depth;
    f->surfaces = shell.buffering;
    f->memory = driver->totalVideoMemory;
  } else {
    f->width = shell.windowWidth;
    f->height = shell.windowHeight;
    f->depth = shell.desktopDepth;
    f->surfaces = 1;
    f->memory = driver->freeVideoMemory;
  }
  f->currentZBits = D3DFEZBufferDepth(shell.driverIndex, shell.deviceIndex, shell.zBufferFormatIndex);
  f->singlePool = driver->singleMemoryPool;
  f->zMemory = driver->freeZBufferMemory;
  f->totalMemory = driver->totalVideoMemory;
}

// Whether a Z-buffer of zBits beside the current surfaces overflows the memory.
static int D3DFEZBufferOverflows(const D3DFEMemoryFigures* f, DWORD zBits) {
  // Bits are turned into bytes: 16 bits at 640 by 480 need 614400 bytes. With one pool and one
  // 16-bit surface the sum is 1228800, and a sum exactly equal to the memory still fits.
  DWORD z = (zBits * f->height * f->width) / 8;
  if (f->singlePool) return z + (f->surfaces * f->depth * f->height * f->width) / 8 > f->memory;
  return z > f->zMemory;
}

static void D3DFEGreyZItems(const D3DFEMemoryFigures* f) {
  const DeviceRecord* device = D3DFECurrentDevice();
  if (!shell.zBufferOn) {
    // While the Z-buffer is off, format 0 stands for all in deciding whether it may be switched
    // on; the format items were already greyed by the marks pass.
    if (D3DFEZBufferOverflows(f, D3DFEZBufferDepth(shell.driverIndex, shell.deviceIndex, 0)))
      D3DFEEnable(D3DFECMD_ZBUFFER, 0);
    return;
  }
  // While the Z-buffer is on, only the formats are tested and the main item stays enabled, so it
  // can still be switched off.
  for (DWORD i = 0; i < D3DFECurrentZFormatCount(); i++) {
    const DDPIXELFORMAT* format = &device->zBufferFormats[i];
    if (format->dwStencilBitDepth != 0 && !D3DFEFlag(D3DFE_PF_STENCIL)) continue;
    if (D3DFEZBufferOverflows(f, format->dwZBufferBitDepth)) D3DFEEnable(D3DFECMD_ZFORMAT_FIRST + i, 0);
  }
}

static void D3DFEGreyBufferingItems(const D3DFEMemoryFigures* f) {
  DWORD available = f->memory;
  if (shell.zBufferOn && f->singlePool) {
    DWORD z = (f->currentZBits * f->height * f->width) / 8;
    // The subtraction is unsigned, so a Z-buffer larger than the memory would wrap round to a huge
    // figure; 0 greys both items instead.
    available = z > f->memory ? 0 : f->memory - z;
  }
  // At 1024 by 768 in 16 bits, two buffers need 3145728 bytes and three need 4718592, so with
  // 4194304 available only Triple is greyed.
  if ((2 * f->depth * f->height * f->width) / 8 > available) D3DFEEnable(D3DFECMD_DOUBLE_BUFFER, 0);
  if ((3 * f->depth * f->height * f->width) / 8 > available) D3DFEEnable(D3DFECMD_TRIPLE_BUFFER, 0);
}

// Each mode is judged with the current buffer count and Z depth against the total memory, even
// when the program is running in a window.
static int D3DFEModeOverflows(const D3DFEMemoryFigures* f, const DisplayModeRecord* mode) {
  DWORD w = mode->width, h = mode->height, d = mode->depth, b = shell.buffering;
  if (!shell.zBufferOn) return (h * d * w * b) / 8 > f->totalMemory;
  DWORD z = (f->currentZBits * w * h) / 8;
  DWORD frame = (d * w * h * b) / 8;
  if (f->singlePool) return z + frame > f->totalMemory;
  // With separate pools the surfaces and the Z-buffer must each fit their own; room left in one
  // does not help the other.
  return frame > f->totalMemory || z > f->zMemory;
}

static void D3DFEGreyModeItems(const D3DFEMemoryFigures* f) {
  for (DWORD m = 0; m < D3DFECurrentModeCount(); m++) {
    DisplayModeRecord* mode = &modes[m][shell.driverIndex];
    if (!D3DFEModeOverflows(f, mode)) continue;
    // The table entry is cleared along with the menu item, so code reading selectable sees the
    // same answer as the user.
    mode->selectable = 0;
    D3DFEEnable(D3DFECMD_MODE_FIRST + m, 0);
  }
}

// Greys what would not fit in the video memory of a hardware device.
static void D3DFEGreyByMemory() {
  const DeviceRecord* device = D3DFECurrentDevice();
  // Software devices, and programs that turned the memory check off, keep what the earlier passes
  // enabled.
  if (!device || !device->hardware || D3DFEFlag(D3DFE_PF_NO_MEMORY_CHECK)) return;
  D3DFEMemoryFigures figures;
  D3DFEMeasureMenuFigures(&figures);
  D3DFEGreyZItems(&figures);
  // Skipped in a window, where the marks pass has already greyed all three buffering items.
  if (shell.fullScreen) D3DFEGreyBufferingItems(&figures);
  D3DFEGreyModeItems(&figures);
}

void D3DFEUpdateMenus() {
  if (D3DFEFlag(D3DFE_PF_NO_MENU)) return;
  // This also guards the driver index: D3DFEMeasureMenuFigures uses the driver record without a
  // null test and depends on this return.
  if (!D3DFECurrentDevice()) return;
  D3DFEUpdateDevicesMarks();
  if (shell.bufferingMenu) D3DFEUpdateBufferingMarks();
  D3DFEUpdateModesMarks();
  D3DFEUpdateModeDepthSupport();
  D3DFEGreyByMemory();
}

// ---------------------------------------------------------------------------
// D3DFEMergeAccelerators
// ---------------------------------------------------------------------------

static void D3DFESetAccelerator(int row, BYTE modifiers, WORD key, WORD command) {
  shell.acceleratorEntries[row].fVirt = modifiers;
  shell.acceleratorEntries[row].key = key;
  shell.acceleratorEntries[row].cmd = command;
}

void D3DFEMergeAccelerators() {
  int n = 0;
  // A null destination asks only for the number of entries, so the room can be checked before
  // anything is copied.
  if (shell.accelerators) n = CopyAcceleratorTableA(shell.accelerators, NULL, 0);
  if (n < 0) n = 0;
  // If the application's entries and the shell's do not fit together, all the application's are
  // dropped and the shell's own keys keep working.
  if (n + D3DFE_SHELL_ACCELERATORS > D3DFE_MAX_ACCELERATORS) {
    OutputDebugStringA("Tarvex *WARNING* : Number of accelerators is too high : disabling user accelerators\n");
    n = 0;
  } else if (n > 0) {
    n = CopyAcceleratorTableA(shell.accelerators, shell.acceleratorEntries, n);
    if (n < 0) n = 0;
  }
  // The shell's rows follow the application's: with n at 3 they fill rows 3 to 9. A further row
  // here also needs D3DFE_SHELL_ACCELERATORS raised, since the table's length is taken from it.
  D3DFESetAccelerator(n + 0, FALT | FVIRTKEY, VK_RETURN, D3DFECMD_FULL_SCREEN);
  D3DFESetAccelerator(n + 1, FVIRTKEY, VK_ESCAPE, D3DFECMD_EXIT);
  D3DFESetAccelerator(n + 2, FVIRTKEY, VK_TAB, D3DFECMD_INFORMATION);
  D3DFESetAccelerator(n + 3, FVIRTKEY, VK_F4, D3DFECMD_VSYNC);
  D3DFESetAccelerator(n + 4, FVIRTKEY, VK_F5, D3DFECMD_ZBUFFER);
  D3DFESetAccelerator(n + 5, FVIRTKEY, VK_F6, D3DFECMD_CLEAR);
  D3DFESetAccelerator(n + 6, FVIRTKEY, VK_F12, D3DFECMD_SCREEN_CAPTURE);
  // D3DFEPumpMessages translates keys through this handle, and D3DFEShutdown destroys it.
  shell.accelerators = CreateAcceleratorTableA(shell.acceleratorEntries, n + D3DFE_SHELL_ACCELERATORS);
}
