// Accelerator tables and their translation of key messages into WM_COMMAND.
#include <algorithm>

#include "win32/wm.h"

namespace platform::win32 {
namespace {

// The pointer leads into the shared state, so it must not be used once the table has been
// destroyed. Null stands for both a null handle and an unknown one.
std::vector<ACCEL>* findTable(HACCEL table) {
  if (!table) return nullptr;
  auto& tables = state().accelerators;
  auto it = tables.find(handleValue(table));
  return it == tables.end() ? nullptr : &it->second;
}

// The match is exact in both directions: a modifier that is held but not asked for also fails. An
// entry with only FCONTROL does not fire while Ctrl and Shift are both down.
bool modifiersMatch(BYTE flags) {
  return keyDown(VK_SHIFT) == ((flags & FSHIFT) != 0) && keyDown(VK_CONTROL) == ((flags & FCONTROL) != 0) &&
         keyDown(VK_MENU) == ((flags & FALT) != 0);
}

bool entryMatches(const ACCEL& entry, const MSG& msg) {
  bool keyMessage = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  bool charMessage = msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
  if (entry.fVirt & FVIRTKEY) return keyMessage && entry.key == msg.wParam && modifiersMatch(entry.fVirt);
  // A character accelerator: only Alt is part of the match.
  return charMessage && entry.key == msg.wParam && keyDown(VK_MENU) == ((entry.fVirt & FALT) != 0);
}

}  // namespace
}  // namespace platform::win32

using namespace platform::win32;

HACCEL WINAPI CreateAcceleratorTableA(LPACCEL entries, int count) {
  if (!entries || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HACCEL table = toHandle<HACCEL>(newHandleValue());
  state().accelerators[handleValue(table)] = std::vector<ACCEL>(entries, entries + count);
  return table;
}

int WINAPI CopyAcceleratorTableA(HACCEL table, LPACCEL destination, int count) {
  std::vector<ACCEL>* entries = findTable(table);
  if (!entries) {
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return 0;
  }
  // A null destination asks for the number of entries, so a caller can size its buffer first.
  if (!destination) return static_cast<int>(entries->size());
  // Clamping at both ends lets a count of 10 on a table of 3 copy 3 entries, and a negative count
  // copy none.
  int copied = std::min(std::max(count, 0), static_cast<int>(entries->size()));
  std::copy_n(entries->begin(), copied, destination);
  return copied;
}

BOOL WINAPI DestroyAcceleratorTable(HACCEL table) { return state().accelerators.erase(handleValue(table)) ? TRUE : FALSE; }

int WINAPI TranslateAcceleratorA(HWND window, HACCEL table, LPMSG msg) {
  std::vector<ACCEL>* entries = findTable(table);
  if (!entries || !msg || !findWindow(window)) return 0;
  const ACCEL* match = nullptr;
  // The first match wins, so the order of entries in the table decides between duplicates.
  for (const ACCEL& entry : *entries) {
    if (entryMatches(entry, *msg)) {
      match = &entry;
      break;
    }
  }
  if (!match) return 0;
  // The command is copied out of the table because the WM_COMMAND handler run below may destroy
  // that table; the entry is not touched after this.
  WORD command = match->cmd;
  WindowRef w = findWindow(window);
  MenuItem* item = w->menu ? findMenuCommand(w->menu, command) : nullptr;
  // A key whose menu item is greyed or disabled, or belongs to a minimised window's
  // menu, is taken but sends nothing.
  if (item && ((item->flags & (MF_GRAYED | MF_DISABLED)) || w->minimized)) return 1;
  // The 1 in the high word marks the command as coming from an accelerator; a menu choice carries
  // 0 there.
  sendMessage(window, WM_COMMAND, MAKEWPARAM(command, 1), 0);
  return 1;
}
