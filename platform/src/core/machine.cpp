/*
 * Keeps one machine for the whole process: the first read builds a 1024x768, 32-bit default, and
 * setCurrentMachine swaps in a fresh copy, ending earlier references.
 */
#include <memory>

#include "core/machine_state.h"

namespace platform {
namespace {

std::unique_ptr<MachineSpec>& machineSlot() {
  static std::unique_ptr<MachineSpec> machine;
  return machine;
}

}  // namespace

const MachineSpec& currentMachine() {
  auto& slot = machineSlot();
  if (!slot) slot = std::make_unique<MachineSpec>(defaultMachine(1024, 768, 32));
  return *slot;
}

void setCurrentMachine(const MachineSpec& machine) { machineSlot() = std::make_unique<MachineSpec>(machine); }

}  // namespace platform
