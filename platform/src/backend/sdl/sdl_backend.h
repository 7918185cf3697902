// The real window: the program's main window on the desktop through SDL2, with the
// menu bar drawn by us above the client area, the keyboard and mouse turned into the
// window manager's input, modal message boxes, paced presentation and full screen.
#pragma once

#include <memory>
#include <string>

#include "backend/backend.h"

namespace platform {

// Opens the display; null with a message in `error` when it cannot be opened.
std::unique_ptr<Backend> createSdlBackend(std::string& error);

}  // namespace platform
