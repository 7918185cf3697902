/*
 * Translates a Windows-style box request into SDL's message box and the person's choice back into
 * an ID value. boxButtons picks the buttons and marks which ones Return and Escape choose;
 * showMessageBox copies them into SDL's structures and uses the Escape mark again when the box is
 * closed without a button.
 */
#include "backend/sdl/message_box.h"

#include <cstdio>

namespace platform::sdl {
namespace {

Uint32 iconFlags(UINT flags) {
  // Any other icon, or none, shows as information.
  switch (flags & MB_ICONMASK) {
    case MB_ICONERROR: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
  }
}

}  // namespace

// The list is never empty, as an unknown type gets a lone OK.
std::vector<BoxButton> boxButtons(UINT flags, int defaultAnswer) {
  std::vector<BoxButton> buttons;
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}; break;
    case MB_ABORTRETRYIGNORE: buttons = {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}}; break;
    case MB_YESNOCANCEL: buttons = {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}}; break;
    case MB_YESNO: buttons = {{IDYES, "Yes"}, {IDNO, "No"}}; break;
    case MB_RETRYCANCEL: buttons = {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}}; break;
    default: buttons = {{IDOK, "OK"}}; break;
  }
  bool hasDefault = false;
  for (BoxButton& b : buttons) {
    b.isDefault = b.answer == defaultAnswer;
    hasDefault = hasDefault || b.isDefault;
    b.isEscape = b.answer == IDCANCEL;
  }
  // The requested default may not be among the buttons: a Yes/No box asked to default to IDCANCEL
  // makes Yes the Return button.
  if (!hasDefault) buttons.front().isDefault = true;
  // Without Cancel, Escape answers a one-button box and does nothing otherwise.
  if (buttons.size() == 1) buttons.front().isEscape = true;
  return buttons;
}

int showMessageBox(SDL_Window* parent, const MessageBoxRequest& request) {
  std::vector<BoxButton> buttons = boxButtons(request.flags, request.defaultAnswer);
  std::vector<SDL_MessageBoxButtonData> data;
  for (const BoxButton& b : buttons) {
    Uint32 flags = 0;
    if (b.isDefault) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (b.isEscape) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    // The button ID is the answer, so SDL's result needs no translation.
    data.push_back(SDL_MessageBoxButtonData{flags, b.answer, b.text});
  }
  SDL_MessageBoxData box{};
  // Without this flag the platform could choose the button order.
  box.flags = iconFlags(request.flags) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  box.window = parent;
  box.title = request.caption.c_str();
  box.message = request.text.c_str();
  box.numbuttons = static_cast<int>(data.size());
  box.buttons = data.data();
  int answer = request.defaultAnswer;
  if (SDL_ShowMessageBox(&box, &answer) != 0) {
    std::fprintf(stderr, "message box could not be shown (%s); answering with the default button\n", SDL_GetError());
    return request.defaultAnswer;
  }
  // Closing the box by its frame gives -1: that is what Escape would have chosen.
  if (answer < 0) {
    for (const BoxButton& b : buttons)
      if (b.isEscape) return b.answer;
    // Yes/No and Abort/Retry/Ignore boxes have no Escape button, so closing one gives the default
    // answer.
    return request.defaultAnswer;
  }
  return answer;
}

}  // namespace platform::sdl
