// The web backend: the program in a page. The screen memory under the main window
// (or the whole display mode in full screen) is shown on the page's canvas, which the
// page scales to fit with sharp pixels; keys (by their place on the keyboard), the
// mouse, focus and the page being hidden come back as the user's input; message
// boxes are the page's own dialog, and captures are offered as downloads.
//
// The program's Win32-style loop never returns to the browser by itself: the
// backend gives the page its turn once per frame (at the vertical blank, or after
// the frame when nothing waits for it), and while nothing is drawn.
#pragma once

#include <memory>
#include <string>

#include "backend/backend.h"

namespace platform {

std::unique_ptr<Backend> createWebBackend(std::string& error);

}  // namespace platform
