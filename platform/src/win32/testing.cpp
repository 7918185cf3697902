// The test API of the Win32 half.
#include <algorithm>

#include "core/clock.h"
#include "core/lifecycle.h"
#include "core/machine_state.h"
#include "platform/testing_win32.h"
#include "win32/wm.h"

namespace platform::testing {

using namespace platform::win32;

// Lets a test play the user, the clock and the rest of the desktop around the Win32 layer, and
// read back what the program did. A reset must set the machine first, because resetState sizes the
// desktop from it; the clock, the new State and the other subsystems' hooks follow. Window
// commands such as minimise are posted and wait for the message loop, while resizing and moving
// send their messages at once. Most of the remaining helpers read or change the shared State
// directly.
void reset(const MachineSpec& machine) {
  setCurrentMachine(machine);
  // Time starts at 0 with 10,000,000 ticks a second, so one millisecond is 10,000 ticks.
  clock::useManualClock(0, 10'000'000);
  // The window manager goes first, so the other subsystems' hooks find no windows.
  resetState(createHeadlessBackend());
  lifecycle::runResetHooks();
}

void reset() { reset(defaultMachine(1024, 768, 32)); }

void queueMessageBoxAnswer(int answer) { state().scriptedAnswers.push_back(answer); }
// The reference points into the current State, so it must not be kept across a reset.
const std::vector<MessageBoxRecord>& messageBoxes() { return state().messageBoxes; }
void clearMessageBoxes() { state().messageBoxes.clear(); }

const std::vector<std::string>& debugOutput() { return state().debugOutput; }

// Joins the pieces before splitting, because one line may arrive through several calls: "ab" and
// "c\nd" give "abc" and "d".
std::vector<std::string> debugLines() {
  std::string all;
  for (const std::string& piece : state().debugOutput) all += piece;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\n', start);
    // Text after the last newline still counts as a line, while a final newline adds no empty one.
    if (end == std::string::npos) {
      lines.push_back(all.substr(start));
      break;
    }
    lines.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Searches the joined text, so a fragment may span two output calls.
bool debugOutputContains(const std::string& fragment) {
  std::string all;
  for (const std::string& piece : state().debugOutput) all += piece;
  return all.find(fragment) != std::string::npos;
}

void clearDebugOutput() { state().debugOutput.clear(); }
// The setting outlives a reset, since resetState carries debugEcho over.
void setDebugEcho(bool echo) { state().debugEcho = echo; }

// Several downs without an up imitate a held key; a count below 1 still gives one.
void keyDown(UINT vk, int repeats) {
  for (int i = 0; i < std::max(repeats, 1); ++i) postKey(vk, true);
}
void keyUp(UINT vk) { postKey(vk, false); }
void pressKey(UINT vk) {
  postKey(vk, true);
  postKey(vk, false);
}
void pressKeyWith(UINT modifierVk, UINT vk) {
  postKey(modifierVk, true);
  pressKey(vk);
  postKey(modifierVk, false);
}
HWND inputWindow() { return mainWindow(); }

// Posted as the system command a title bar button sends, so the window procedure can handle or
// refuse it.
void minimizeWindow(HWND window) { PostMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0); }
void restoreWindow(HWND window) { PostMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0); }
void closeWindow(HWND window) { PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

// Plays a drag of the bottom right corner, with the sizes given for the client area. Returns false
// if the drag cannot start, and true even when a handler destroys the window midway.
bool resizeWindow(HWND window, int clientWidth, int clientHeight) {
  WindowRef w = findWindow(window);
  if (!w || w->minimized || clientWidth < 0 || clientHeight < 0) return false;
  RECT insets = w->clientInsets;
  // With insets of 4, 4, 4 and a top of 23, a 640x480 client needs a 648x507 window.
  RECT rect{w->rect.left, w->rect.top, w->rect.left + insets.left + clientWidth + insets.right,
            w->rect.top + insets.top + clientHeight + insets.bottom};
  sendMessage(window, WM_ENTERSIZEMOVE, 0, 0);
  // The handler may change rect, and the placement below uses what it leaves there. Each step
  // looks the window up again because a handler may have destroyed it.
  if (findWindow(window)) sendMessage(window, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&rect));
  if (findWindow(window))
    placeWindow(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                SWP_NOZORDER | SWP_NOACTIVATE);
  if (findWindow(window)) sendMessage(window, WM_EXITSIZEMOVE, 0, 0);
  return true;
}

bool moveWindow(HWND window, int x, int y) {
  WindowRef w = findWindow(window);
  if (!w || w->minimized) return false;
  RECT rect{x, y, x + (w->rect.right - w->rect.left), y + (w->rect.bottom - w->rect.top)};
  sendMessage(window, WM_ENTERSIZEMOVE, 0, 0);
  // A handler can redirect the move through rect, but only left and top count, since the placement
  // keeps the size.
  if (findWindow(window)) sendMessage(window, WM_MOVING, 0, reinterpret_cast<LPARAM>(&rect));
  if (findWindow(window))
    placeWindow(window, nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (findWindow(window)) sendMessage(window, WM_EXITSIZEMOVE, 0, 0);
  return true;
}

void setApplicationActive(bool active) {
  State& s = state();
  if (active) {
    // Cleared before the activation, so message handlers run by it already see the flag off.
    s.userDeactivated = false;
    activateWindow(mainWindow());
    return;
  }
  deactivateApplication();
  s.userDeactivated = true;
}

void changeDesktop(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  changeDesktopMode(width, height, bitsPerPixel);
}

void setDisplayHeldByOtherProgram(bool held) { state().heldByOtherProgram = held; }

// The win32 qualifier is needed; without it the function would call itself.
bool pickMenuItem(HWND window, UINT command) { return win32::pickMenuItem(window, command); }

void setPerformanceFrequency(int64_t ticksPerSecond) { clock::setFrequency(ticksPerSecond); }

void setPerformanceCounter(int64_t ticks) {
  // A running clock would move on from the value set, so it is switched to manual first, keeping
  // its frequency.
  if (!clock::isManual()) clock::useManualClock(ticks, clock::frequency());
  clock::setCounter(ticks);
}

void advanceTime(uint32_t milliseconds) {
  // Starts the manual clock at the present count, so time goes on without a jump.
  if (!clock::isManual()) clock::useManualClock(clock::counter(), clock::frequency());
  clock::advanceMilliseconds(milliseconds);
}

void useRealClock() { clock::useRealClock(); }

uint32_t screenPixel(int x, int y) { return readPixel(x, y); }
int cursorDisplayCount() { return state().cursorCount; }

bool cursorClip(RECT* rect) {
  State& s = state();
  // The rectangle is written even when no clip is in force; the return value tells which.
  if (rect) *rect = s.cursorClip;
  return s.cursorClipped;
}

HCURSOR currentCursor() { return state().cursor; }
const std::vector<UINT>& beeps() { return state().beeps; }
uint32_t framesPresented() { return state().framesPresented; }

// Runs the queue until it is empty and returns the number of messages dispatched. quitCode is
// written only when WM_QUIT turns up.
int pumpMessages(int* quitCode) {
  int dispatched = 0;
  MSG msg;
  // Bounded, so that a window that keeps posting to itself cannot hang a test.
  while (dispatched < 100000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // WM_QUIT ends the loop; it is neither dispatched nor counted.
    if (msg.message == WM_QUIT) {
      if (quitCode) *quitCode = static_cast<int>(msg.wParam);
      return dispatched;
    }
    // Comes before the dispatch so that character messages are queued for a later turn of this
    // loop.
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    ++dispatched;
  }
  return dispatched;
}

}  // namespace platform::testing
