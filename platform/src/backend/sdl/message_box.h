// A message box a person answers: SDL's own modal box over the program's window,
// with the buttons of the MB_ type, Return for the default button and Escape for
// Cancel (or for the only button).
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "backend/backend.h"

namespace platform::sdl {

struct BoxButton {
  int answer = IDOK;
  const char* text = "OK";
  bool isDefault = false;  // Return chooses it
  bool isEscape = false;   // Escape chooses it
};

// The buttons, left to right, for the request's flags and default answer.
std::vector<BoxButton> boxButtons(UINT flags, int defaultAnswer);
// Shows the box (modal to `parent` when given) and returns the button chosen, or
// the default answer when no box can be shown (the reason goes to standard error).
int showMessageBox(SDL_Window* parent, const MessageBoxRequest& request);

}  // namespace platform::sdl
