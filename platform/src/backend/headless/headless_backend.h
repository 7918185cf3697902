// The headless backend: no real display. The screen is the window manager's memory
// (tests read it), message boxes take their default button and are written to
// standard error, the vertical blank never waits, and a key script (VANTREL_KEYS)
// is replayed frame by frame: presentations, and while nothing is presented, idle
// passes of the program's loop at the display's refresh rate.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "backend/backend.h"
#include "backend/key_script.h"

namespace platform {

std::unique_ptr<Backend> createHeadlessBackend(std::vector<ScriptAction> script, const DesktopInfo& desktop);

}  // namespace platform
