// Message boxes: modal, owned by a window or not. While a box is up its owner is
// disabled and inactive, and the modal loop keeps timers and painting going.
#include <cstdio>

#include "win32/wm.h"

namespace platform::win32 {
namespace {

// The order is the one that MB_DEFBUTTON flags count in; slots past `count` hold 0.
struct Buttons {
  int ids[3];
  int count;
};

Buttons buttonsFor(UINT flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, IDCANCEL, 0}, 2};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, IDRETRY, IDIGNORE}, 3};
    case MB_YESNOCANCEL: return {{IDYES, IDNO, IDCANCEL}, 3};
    case MB_YESNO: return {{IDYES, IDNO, 0}, 2};
    case MB_RETRYCANCEL: return {{IDRETRY, IDCANCEL, 0}, 2};
    default: return {{IDOK, 0, 0}, 1};
  }
}

// The shift turns MB_DEFBUTTON2 (0x100) into index 1, so MB_YESNO gives IDNO. MB_DEFBUTTON3 gives
// 2, past the two buttons, and falls back to IDYES.
int defaultButton(UINT flags) {
  Buttons b = buttonsFor(flags);
  int index = static_cast<int>((flags & MB_DEFMASK) >> 8);
  return b.ids[index < b.count ? index : 0];
}

bool isButton(UINT flags, int answer) {
  Buttons b = buttonsFor(flags);
  for (int i = 0; i < b.count; ++i)
    if (b.ids[i] == answer) return true;
  return false;
}

// Scripted answers go before the backend and are used up even when they don't fit. An answer the
// box has no button for becomes the default.
int chooseAnswer(const MessageBoxRequest& request) {
  State& s = state();
  if (!s.scriptedAnswers.empty()) {
    int answer = s.scriptedAnswers.front();
    s.scriptedAnswers.pop_front();
    return isButton(request.flags, answer) ? answer : request.defaultAnswer;
  }
  int answer = backend().messageBox(request);
  return isButton(request.flags, answer) ? answer : request.defaultAnswer;
}

}  // namespace
}  // namespace platform::win32

using namespace platform::win32;

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
  cancelMenus();
  if (owner && !findWindow(owner)) owner = nullptr;
  platform::MessageBoxRequest request;
  request.owner = owner;
  request.text = text ? text : "";
  request.caption = caption ? caption : "Error";
  request.flags = flags;
  request.defaultAnswer = defaultButton(flags);
  std::fprintf(stderr, "[message box] %s: %s\n", request.caption.c_str(), request.text.c_str());
  std::fflush(stderr);

  // Kept as an index because the window procedures and timers run below may open further boxes,
  // and a growing list would invalidate a reference.
  size_t record = state().messageBoxes.size();
  state().messageBoxes.push_back(
      platform::testing::MessageBoxRecord{request.text, request.caption, flags, request.owner, 0});

  // Read before disabling, which may change the active window. Only an owner that was active is
  // told of losing and regaining activation.
  bool ownerWasActive = owner && state().activeWindow == owner && state().applicationActive;
  if (owner) {
    EnableWindow(owner, FALSE);
    // The owner's procedure runs during these calls and may destroy the window, hence the repeated
    // findWindow().
    if (ownerWasActive && findWindow(owner)) {
      sendMessage(owner, WM_NCACTIVATE, FALSE, 0);
      sendMessage(owner, WM_ACTIVATE, WA_INACTIVE, 0);
    }
  }
  // Delivers pending paint and due timer messages before the answer is asked for.
  runModalPass();
  int answer = chooseAnswer(request);
  if (owner && findWindow(owner)) {
    // Enabled before it is activated again, so the owner can take input when WM_ACTIVATE arrives.
    EnableWindow(owner, TRUE);
    if (ownerWasActive && findWindow(owner)) {
      sendMessage(owner, WM_NCACTIVATE, TRUE, 0);
      sendMessage(owner, WM_ACTIVATE, WA_ACTIVE, 0);
    }
    // The box covered part of the window, which now needs painting again.
    invalidateWindow(owner, nullptr, true);
  }
  // The list may have become shorter while the box was up.
  if (record < state().messageBoxes.size()) state().messageBoxes[record].answer = answer;
  return answer;
}

BOOL WINAPI MessageBeep(UINT type) {
  state().beeps.push_back(type);
  backend().beep(type);
  return TRUE;
}
