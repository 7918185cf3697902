// Choosing the backend for a whole-program run.
#include <cstdlib>
#include <string>

#include <cstdio>

#include "backend/backend.h"
#include "backend/headless/headless_backend.h"
#ifdef PLATFORM_HAVE_WEB
#include "backend/web/web_backend.h"
#endif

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

#ifdef PLATFORM_HAVE_SDL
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

// A display that is named but cannot be used stops the program: quietly running
// without a window would look like a program that never opened one.
std::string displayFailure(const std::string& why) {
  return why + " (" + displayNames() + "); to run without a window, set VANTREL_BACKEND=headless";
}
#endif

void warnScriptIgnored(const std::vector<ScriptAction>& script) {
  if (!script.empty()) std::fprintf(stderr, "VANTREL_KEYS: key scripts are replayed by the headless backend only\n");
}

std::unique_ptr<Backend> sdlBackend(const std::vector<ScriptAction>& script, std::string& error) {
#ifdef PLATFORM_HAVE_SDL
  std::string why;
  auto backend = createSdlBackend(why);
  if (backend)
    warnScriptIgnored(script);
  else
    error = displayFailure(why);
  return backend;
#else
  error = "VANTREL_BACKEND=sdl: this build has no SDL2 backend (use VANTREL_BACKEND=headless)";
  return nullptr;
#endif
}

}  // namespace

std::unique_ptr<Backend> createBackendFromEnvironment(std::vector<ScriptAction> script, const DesktopInfo& desktop,
                                                      std::string& error) {
  const char* value = std::getenv("VANTREL_BACKEND");
  std::string choice = value ? value : "";
  if (choice == "headless") return createHeadlessBackend(std::move(script), desktop);
#ifdef PLATFORM_HAVE_WEB
  // In a page the page is the display.
  if (choice.empty() || choice == "web") {
    warnScriptIgnored(script);
    return createWebBackend(error);
  }
#endif
  if (choice == "sdl") {
    if (!displayAvailable()) {
      error = "VANTREL_BACKEND=sdl: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
      return nullptr;
    }
    return sdlBackend(script, error);
  }
  if (!choice.empty()) {
    error = "VANTREL_BACKEND=\"" + choice.substr(0, 64) + "\" is not a backend; use headless or sdl";
    return nullptr;
  }
#ifdef PLATFORM_HAVE_SDL
  // A display in the environment means a window is wanted.
  if (displayAvailable()) return sdlBackend(script, error);
#endif
  return createHeadlessBackend(std::move(script), desktop);
}

}  // namespace platform
