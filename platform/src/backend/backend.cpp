// Choosing the backend for a whole-program run, among those linked in.
#include "backend/backend.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "backend/key_script.h"
#include "backend/traced_backend.h"
#include "core/trace.h"
#include "core/printable.h"

namespace platform {
namespace {

// A function-local list, so that registrations from other files' static
// initialisers find it built whatever the order of initialisation.
std::vector<BackendMaker>& makers() {
  static std::vector<BackendMaker> list;
  return list;
}

const BackendMaker* findMaker(const std::string& name) {
  for (const BackendMaker& maker : makers())
    if (name == maker.name) return &maker;
  return nullptr;
}

std::string makerNames() {
  std::string names;
  for (const BackendMaker& maker : makers()) {
    if (!names.empty()) names += " or ";
    names += maker.name;
  }
  return names;
}

std::unique_ptr<Backend> make(const BackendMaker& maker, std::vector<ScriptAction> script, const DesktopInfo& desktop,
                              std::string& error) {
  std::unique_ptr<Backend> backend = maker.make(std::move(script), desktop, error);
  if (backend && trace::on(trace::Backend)) {
    trace::line(trace::Backend, std::string("using the ") + maker.name + " backend");
    return tracedBackend(std::move(backend));
  }
  return backend;
}

}  // namespace

bool registerBackend(const BackendMaker& maker) {
  if (maker.name && maker.make && !findMaker(maker.name)) makers().push_back(maker);
  return true;
}

std::unique_ptr<Backend> createBackendFromEnvironment(std::vector<ScriptAction> script, const DesktopInfo& desktop,
                                                      std::string& error) {
  const char* value = std::getenv("VANTREL_BACKEND");
  std::string choice = value ? value : "";
  if (!choice.empty()) {
    if (const BackendMaker* maker = findMaker(choice)) return make(*maker, std::move(script), desktop, error);
    if (choice == "sdl") {
      error = "VANTREL_BACKEND=sdl: this build has no SDL2 backend (use VANTREL_BACKEND=headless)";
      return nullptr;
    }
    error = "VANTREL_BACKEND=" + printableQuoted(choice) + " is not a backend; use " + makerNames();
    return nullptr;
  }
  for (const BackendMaker& maker : makers())
    if (maker.wantedByDefault && maker.wantedByDefault()) return make(maker, std::move(script), desktop, error);
  if (const BackendMaker* headless = findMaker("headless")) return make(*headless, std::move(script), desktop, error);
  error = "this build has no backend to run on";
  return nullptr;
}

std::unique_ptr<Backend> createHeadlessBackend() {
  const BackendMaker* headless = findMaker("headless");
  if (!headless) {
    // A link without backend_headless: nothing the user can mend at run time.
    std::fprintf(stderr, "platform: the headless backend is not linked into this program\n");
    std::abort();
  }
  std::string error;
  return headless->make({}, DesktopInfo{}, error);
}

}  // namespace platform
