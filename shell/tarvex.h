// Tarvex: what an application sees of the rendering shell. The application hands
// the shell one table of its six callbacks, declares itself from AppStart with
// D3DFESetProgram, reads shell variables with D3DFEQuery and loads textures with
// D3DFELoadTexture.
#pragma once

#include "platform/win32.h"
#include "platform/dx7.h"

// ---------------------------------------------------------------------------
// The application's callbacks, bound through one registered table
// ---------------------------------------------------------------------------

// Once, after the display configuration is known; `arguments` is the command line,
// upper-cased, less the shell's own options (valid until the entry returns).
typedef void (*D3DFEAppStartProc)(HINSTANCE instance, HWND window, char* arguments);
// Once, after the main loop (and after the failure boxes of the late exit paths).
typedef void (*D3DFEAppEndProc)(void);
// First thing for every message of the main window; the shell handles it anyway.
typedef void (*D3DFEAppWindowMessageProc)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// At the end of every set-up; nonzero for success.
typedef int (*D3DFEInitViewProc)(LPDIRECTDRAW7 directDraw, LPDIRECT3D7 direct3D,
                                 LPDIRECT3DDEVICE7 device, DWORD width, DWORD height);
// Before the device and surfaces of a set-up are released.
typedef void (*D3DFEFreeViewProc)(void);
// Once per frame, between the shell's clear and present; nonzero for success.
typedef int (*D3DFERenderSceneProc)(LPDIRECT3DDEVICE7 device);

// A null entry is a callback that does nothing (and, for InitView and RenderScene,
// succeeds).
struct D3DFEApplication {
  D3DFEAppStartProc appStart;
  D3DFEAppEndProc appEnd;
  D3DFEAppWindowMessageProc appWindowMessage;
  D3DFEInitViewProc initView;
  D3DFEFreeViewProc freeView;
  D3DFERenderSceneProc renderScene;
};

// Binds the application the next run of the shell drives. The table is copied; a
// null table unbinds (every callback then does nothing).
void D3DFERegisterApplication(const D3DFEApplication* application);

// The program entry: everything from start-up to shutdown. Returns the exit code,
// 555 after an auto-kill, 0 otherwise. The program's WinMain registers its
// application and calls this.
int D3DFEWinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

// ---------------------------------------------------------------------------
// ProgramFlags
// ---------------------------------------------------------------------------

#define D3DFE_PF_SECONDARY 0x00000001u          // use the secondary display driver
#define D3DFE_PF_RGBDEVICE 0x00000002u          // use device 0
#define D3DFE_PF_REFDEVICE 0x00000004u          // use the reference rasteriser
#define D3DFE_PF_ZBUFFER 0x00000008u            // Z-buffer on at start
#define D3DFE_PF_SINGLEBUFFER 0x00000010u       // single buffering at start
#define D3DFE_PF_TRIPLEBUFFER 0x00000020u       // triple buffering at start
#define D3DFE_PF_CLEAR 0x00000040u              // clear every frame at start
#define D3DFE_PF_FULLSCREEN 0x00000080u         // start in full screen
#define D3DFE_PF_PRIMARY_ONLY 0x00000100u       // Devices menu offers the primary driver only
#define D3DFE_PF_FORCE_SECONDARY 0x00000200u    // secondary driver, full screen only
#define D3DFE_PF_FORCE_ZBUFFER_ON 0x00000400u   // Z-buffer forced on
#define D3DFE_PF_FORCE_ZBUFFER 0x00000800u      // Z-buffer forced as selected
#define D3DFE_PF_FORCE_SINGLEBUFFER 0x00001000u // single buffering forced
#define D3DFE_PF_FORCE_DOUBLEBUFFER 0x00002000u // double buffering forced
#define D3DFE_PF_FORCE_TRIPLEBUFFER 0x00004000u // triple buffering forced
#define D3DFE_PF_FORCE_CLEAR_ON 0x00008000u     // clear forced on
#define D3DFE_PF_FORCE_CLEAR_OFF 0x00010000u    // clear forced off
#define D3DFE_PF_FULLSCREEN_ONLY 0x00020000u    // full screen only
#define D3DFE_PF_NO_SINGLEBUFFER 0x00040000u    // single buffering not offered
#define D3DFE_PF_NO_TRIPLEBUFFER 0x00080000u    // triple buffering not offered
#define D3DFE_PF_MODES_UPTO_1024 0x00100000u    // Modes menu: at most 1024 wide
#define D3DFE_PF_FIXED_WINDOW 0x00200000u       // no sizing border
#define D3DFE_PF_NO_ZCLEAR 0x00400000u          // do not clear the Z-buffer each frame
#define D3DFE_PF_SMALL_WINDOW 0x00800000u       // 320 x 240 window
#define D3DFE_PF_FRAME_RATE_PER_FRAME 0x01000000u  // instant frame rate, no timer
#define D3DFE_PF_STENCIL 0x02000000u            // a Z-buffer format with stencil
#define D3DFE_PF_NO_VSYNC 0x04000000u           // vertical sync off at start
#define D3DFE_PF_NO_TNLHAL 0x08000000u          // never use the T&L HAL device
#define D3DFE_PF_QUIET_FAILURES 0x10000000u     // no line or box for render failures
#define D3DFE_PF_NO_MENU 0x20000000u            // no menu bar
#define D3DFE_PF_NO_MEMORY_CHECK 0x80000000u    // no video memory checks

// ---------------------------------------------------------------------------
// Services for the application
// ---------------------------------------------------------------------------

// Declares the program (caption, menu, accelerators, icon, ProgramFlags in `value`)
// or, when `name` is one of the "_Default..." variable names, sets that variable.
// `value` is pointer-sized because "_DefaultPausedMessage" passes a text in it.
void D3DFESetProgram(const char* name, HMENU menu, HACCEL accelerators, HICON icon, DWORD_PTR value);

// Writes shell variable `number` (1 to 12) into `out`. The cell is pointer-sized:
// numbers 1, 2, 3 and 5 to 8 hand out handles and pointers.
void D3DFEQuery(int number, DWORD_PTR* out);

#define D3DFE_QUERY_INSTANCE 1
#define D3DFE_QUERY_PREVIOUS_INSTANCE 2
#define D3DFE_QUERY_WINDOW 3
#define D3DFE_QUERY_FULLSCREEN 4
#define D3DFE_QUERY_FRONT_BUFFER 5
#define D3DFE_QUERY_BACK_BUFFER 6
#define D3DFE_QUERY_ZBUFFER 7
#define D3DFE_QUERY_DEVICE_GUID 8
#define D3DFE_QUERY_DEPTH 9
#define D3DFE_QUERY_BUFFERING 10
#define D3DFE_QUERY_FRAME_RATE 11
#define D3DFE_QUERY_SETTING 12

// Loads a 24-bit bitmap (resource first, then file) into a texture of the current
// device; `translucent` 1 takes the alpha from the bitmap named "t" + `name`. The
// surface stays the shell's: the application borrows it until the next release.
int D3DFELoadTexture(const char* name, int translucent, LPDIRECTDRAWSURFACE7* out);

// Writes `surface` (16, 24 or 32 bits) as a 24-bit BMP named `fileName` in the
// capture directory. 1 when written, 0 on failure (reported on the debug output,
// no partial file left), -1 when a file of that name exists (left untouched).
int D3DFECaptureSurfaceAs(LPDIRECTDRAWSURFACE7 surface, const char* fileName);
