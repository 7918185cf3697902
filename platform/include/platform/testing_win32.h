// The test API of the Win32 half: put the machine back to a known state, script and
// read back message boxes, read the debug output, inject the user's input, move the
// clock, look at the screen. Events injected here take the same road as the real
// ones: keys and system commands are posted to the window's queue (the next
// PeekMessageA delivers them); activation, sizing, menu loops and desktop changes are
// sent synchronously into the window procedure, as the system sends them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/win32.h"

namespace platform::testing {

// Resets the whole platform to `machine`: every window, menu, timer, GDI object,
// log and key state is forgotten (no messages are sent), the screen takes the
// machine's desktop size and depth, the backend becomes a fresh headless one, the
// clock becomes a manual clock at 0 (10 MHz), and the subsystems' reset hooks run.
void reset(const MachineSpec& machine);
void reset();  // the default machine, 1024 x 768 x 32

// ---- Message boxes --------------------------------------------------------
struct MessageBoxRecord {
  std::string text;
  std::string caption;
  UINT flags = 0;
  HWND owner = nullptr;
  int answer = 0;  // what MessageBoxA returned
};
// Answers for the next boxes, in order; a box with no scripted answer gets its
// default button (the first one unless MB_DEFBUTTON2/3 says otherwise). An answer
// that is not one of the box's buttons is replaced by the default button.
void queueMessageBoxAnswer(int answer);
const std::vector<MessageBoxRecord>& messageBoxes();
void clearMessageBoxes();

// ---- Debug output ----------------------------------------------------------
// Every OutputDebugStringA call, as given.
const std::vector<std::string>& debugOutput();
// The same, joined and cut at line feeds (a last line without one is included).
std::vector<std::string> debugLines();
bool debugOutputContains(const std::string& fragment);
void clearDebugOutput();
// Whether OutputDebugStringA also writes to standard error (default yes).
void setDebugEcho(bool echo);

// ---- Keyboard --------------------------------------------------------------
// Key down to the focus window; a key that is already down repeats (lParam's
// previous-state bit set), `repeats` times in all. Left/right modifier keys are
// reported as VK_SHIFT, VK_CONTROL and VK_MENU, as the system does.
void keyDown(UINT vk, int repeats = 1);
void keyUp(UINT vk);
void pressKey(UINT vk);                     // down, then up
void pressKeyWith(UINT modifierVk, UINT vk);  // e.g. VK_MENU + VK_RETURN
// The window that injected keys and commands go to: the focus window, else the
// active one, else the first visible top-level window.
HWND inputWindow();

// ---- Window events ---------------------------------------------------------
// As the user clicking the buttons: WM_SYSCOMMAND posted to the window.
void minimizeWindow(HWND window);
void restoreWindow(HWND window);
void closeWindow(HWND window);
// As the user dragging the bottom-right corner so that the client area becomes
// width x height: WM_ENTERSIZEMOVE, WM_SIZING (the procedure may change the
// rectangle), the move itself, WM_EXITSIZEMOVE. Returns false for a bad window.
bool resizeWindow(HWND window, int clientWidth, int clientHeight);
// As the user dragging the caption: WM_ENTERSIZEMOVE, WM_MOVING, the move, WM_EXITSIZEMOVE.
bool moveWindow(HWND window, int x, int y);
// The application gains or loses the foreground (WM_ACTIVATEAPP, WM_ACTIVATE, focus).
void setApplicationActive(bool active);
// Another program changes the desktop's resolution or depth: the screen follows and
// every top-level window gets WM_DISPLAYCHANGE.
void changeDesktop(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
// Another program holds the display exclusively (read by DirectDraw's cooperative
// level test).
void setDisplayHeldByOtherProgram(bool held);
// The user opens the window's menu bar and picks the item with this command number:
// WM_ENTERMENULOOP and WM_EXITMENULOOP are sent, WM_COMMAND is posted. Returns false,
// sending nothing, when the window has no such item or the item is greyed/disabled.
bool pickMenuItem(HWND window, UINT command);

// ---- Clock -----------------------------------------------------------------
void setPerformanceFrequency(int64_t ticksPerSecond);  // 0: no high-resolution counter
void setPerformanceCounter(int64_t ticks);
void advanceTime(uint32_t milliseconds);  // timers fall due, the counter moves
void useRealClock();

// ---- Screen, cursor, sounds ------------------------------------------------
// The screen pixel as 0x00RRGGBB (16-bit screens expanded), 0 outside the screen.
uint32_t screenPixel(int x, int y);
int cursorDisplayCount();
// The cursor confinement; false when the cursor is free.
bool cursorClip(RECT* rect);
HCURSOR currentCursor();
// MessageBeep calls, their types in order.
const std::vector<UINT>& beeps();
// Frames presented since the reset (Flip or Blt to the primary surface).
uint32_t framesPresented();

// Dispatches every message waiting for the thread (PeekMessageA, TranslateMessage,
// DispatchMessageA); returns how many were dispatched, stopping at WM_QUIT, which it
// reports through `quitCode` when that is given. For tests that drive windows
// without a main loop of their own.
int pumpMessages(int* quitCode = nullptr);

}  // namespace platform::testing
