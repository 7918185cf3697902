// Choosing the backend for a whole-program run.
#include <cstdlib>
#include <string>

#include <cstdio>

#include "backend/backend.h"
#include "backend/headless/headless_backend.h"

namespace platform {

#ifdef PLATFORM_HAVE_SDL
// Defined by the sdl backend (backend/sdl/); null with a message when SDL cannot
// open the display.
std::unique_ptr<Backend> createSdlBackend(std::string& error);
#endif

namespace {

bool displayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

std::unique_ptr<Backend> sdlBackend(std::string& error) {
#ifdef PLATFORM_HAVE_SDL
  return createSdlBackend(error);
#else
  error = "VANTREL_BACKEND=sdl: this build has no SDL2 backend (use VANTREL_BACKEND=headless)";
  return nullptr;
#endif
}

void warnScriptIgnored(const std::vector<ScriptAction>& script) {
  if (!script.empty()) std::fprintf(stderr, "VANTREL_KEYS: key scripts are replayed by the headless backend only\n");
}

}  // namespace

std::unique_ptr<Backend> createBackendFromEnvironment(std::vector<ScriptAction> script, const DesktopInfo& desktop,
                                                      std::string& error) {
  const char* value = std::getenv("VANTREL_BACKEND");
  std::string choice = value ? value : "";
  if (choice == "headless") return createHeadlessBackend(std::move(script), desktop);
  if (choice == "sdl") {
    if (!displayAvailable()) {
      error = "VANTREL_BACKEND=sdl: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
      return nullptr;
    }
    warnScriptIgnored(script);
    return sdlBackend(error);
  }
  if (!choice.empty()) {
    error = "VANTREL_BACKEND=\"" + choice.substr(0, 64) + "\" is not a backend; use headless or sdl";
    return nullptr;
  }
#ifdef PLATFORM_HAVE_SDL
  if (displayAvailable()) {
    std::string sdlError;
    if (auto backend = createSdlBackend(sdlError)) {
      warnScriptIgnored(script);
      return backend;
    }
  }
#endif
  return createHeadlessBackend(std::move(script), desktop);
}

}  // namespace platform
