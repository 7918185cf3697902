// Setting the platform up for a whole-program run from the environment.
#include <cstdlib>
#include <vector>

#include "backend/key_script.h"
#include "core/clock.h"
#include "core/machine_state.h"
#include "core/trace.h"
#include "win32/program_start.h"
#include "win32/wm.h"

namespace platform::entry {
namespace {

bool machineFromEnvironment(MachineSpec& machine, bool& given, std::string& error) {
  const char* name = std::getenv("VANTREL_MACHINE");
  given = name != nullptr;
  if (!given) return true;
  std::string why;
  if (!machinePreset(name, machine, why)) {
    error = "VANTREL_MACHINE: " + why;
    return false;
  }
  return true;
}

bool scriptFromEnvironment(std::vector<ScriptAction>& script, std::string& error) {
  const char* path = std::getenv("VANTREL_KEYS");
  if (!path || !*path) return true;
  std::string why;
  if (!loadKeyScript(path, script, why)) {
    error = "VANTREL_KEYS: " + why;
    return false;
  }
  return true;
}

}  // namespace

bool startProgram(std::string& error) {
  MachineSpec machine = defaultMachine(1024, 768, 32);
  bool presetGiven = false;
  std::vector<ScriptAction> script;
  if (!trace::fromEnvironment(error)) return false;
  if (!machineFromEnvironment(machine, presetGiven, error) || !scriptFromEnvironment(script, error)) return false;
  DesktopInfo desktop{machine.screenWidth, machine.screenHeight, machine.screenDepth, machine.refreshRate};
  std::unique_ptr<Backend> backend = createBackendFromEnvironment(std::move(script), desktop, error);
  if (!backend) return false;
  if (!presetGiven) {
    // Without a preset the machine is built around the display we really have.
    DesktopInfo native = backend->nativeDesktop();
    machine = defaultMachine(native.width, native.height, native.bitsPerPixel);
    machine.refreshRate = native.refreshRate;
  }
  setCurrentMachine(machine);
  clock::useRealClock();
  win32::resetState(std::move(backend));
  return true;
}

std::string commandLine(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i] ? argv[i] : "";
    if (i > 1) line += ' ';
    // Quoted as a Windows user would have typed it; the shell reads the line raw, so
    // nothing inside is escaped.
    bool quote = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
    line += quote ? "\"" + arg + "\"" : arg;
  }
  return line;
}

void endProgram() { win32::resetState(createHeadlessBackend()); }

}  // namespace platform::entry
