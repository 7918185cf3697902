// The sdl backend among the program's backends: the default whenever a display is
// named, and an error rather than a quiet headless run when that display fails.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "backend/key_script.h"
#include "backend/sdl/sdl_backend.h"

namespace platform {
namespace {

bool displayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// The display variables that are set, as a user would type them: DISPLAY=":0".
std::string displayNames() {
  std::string names;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    if (!names.empty()) names += ", ";
    names += std::string(variable) + "=\"" + std::string(value).substr(0, 64) + "\"";
  }
  return names;
}

std::unique_ptr<Backend> makeSdl(std::vector<ScriptAction> script, const DesktopInfo&, std::string& error) {
  if (!displayAvailable()) {
    error = "VANTREL_BACKEND=sdl: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
  std::string why;
  auto backend = createSdlBackend(why);
  if (!backend) {
    // A display that is named but cannot be used stops the program: quietly running
    // without a window would look like a program that never opened one.
    error = why + " (" + displayNames() + "); to run without a window, set VANTREL_BACKEND=headless";
    return nullptr;
  }
  if (!script.empty()) std::fprintf(stderr, "VANTREL_KEYS: key scripts are replayed by the headless backend only\n");
  return backend;
}

[[maybe_unused]] const bool registered = registerBackend({"sdl", displayAvailable, makeSdl});

}  // namespace
}  // namespace platform
