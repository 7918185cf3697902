// The real window: the program's main window on the desktop through SDL2, showing
// its menu bar and client area as the window manager painted them, the keyboard and
// mouse handed to the window manager, modal message boxes, paced presentation and
// full screen.
#pragma once

#include <memory>
#include <string>

#include "backend/backend.h"

namespace platform {

// Opens the display; null with a message in `error` when it cannot be opened.
std::unique_ptr<Backend> createSdlBackend(std::string& error);

}  // namespace platform
