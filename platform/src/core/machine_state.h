// Replacing the simulated machine: the entry does it once from the environment, the
// test API at every reset. Everything else only reads currentMachine().
#pragma once

#include "platform/machine.h"

namespace platform {

void setCurrentMachine(const MachineSpec& machine);

}  // namespace platform
