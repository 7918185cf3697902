// The D3DDEVICEDESC7 a device of the machine reports.
#pragma once

#include "platform/dx7.h"
#include "platform/machine.h"

namespace d3d {

void describeDevice(const platform::DeviceSpec& device, D3DDEVICEDESC7& desc);

}  // namespace d3d
