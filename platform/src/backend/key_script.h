// Key scripts steer a whole-program run without a person (VANTREL_KEYS): one action
// per line, each at a presentation frame. The format is described in
// platform/README.md; parsing refuses anything it does not understand, naming the line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32.h"

namespace platform {

enum class ScriptVerb : uint8_t {
  Down,        // key
  Up,          // key
  Press,       // key: down then up
  Alt,         // key with Alt held
  Ctrl,        // key with Ctrl held
  Shift,       // key with Shift held
  Menu,        // command number
  Minimize,
  Restore,
  Close,
  Activate,
  Deactivate,
  Resize,      // client width, height
  Display,     // width, height, bits per pixel
  Answer,      // IDOK ...
};

struct ScriptAction {
  uint32_t frame = 0;
  ScriptVerb verb = ScriptVerb::Press;
  uint32_t args[3] = {0, 0, 0};
  int line = 0;
};

// Actions in frame order (lines of one frame keep their order). On failure returns
// false with "line N: ..." in `error`.
bool parseKeyScript(std::string_view text, std::vector<ScriptAction>& actions, std::string& error);
// Reads and parses a file; the error names the file and the line.
bool loadKeyScript(const std::string& path, std::vector<ScriptAction>& actions, std::string& error);

// LEFT, RETURN, F1, A, 7, SPACE, ESCAPE ... (any case), or a number 1..254 (decimal
// or 0x hexadecimal).
bool virtualKeyFromName(std::string_view name, UINT& vk);

}  // namespace platform
