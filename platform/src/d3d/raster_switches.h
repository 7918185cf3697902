// VANTREL_RASTER and VANTREL_VECTOR: the rasterizer's path and instruction set,
// forced for every device, for debugging and for comparing paths on one machine.
#pragma once

#include <string>

#include "raster/raster.h"

namespace d3d {

// Reads both variables; false with a message for the user in `error` for a value
// it does not know or the processor cannot honour (nothing is forced then).
bool rasterSwitchesFromEnvironment(std::string& error);

// The path and worker count a device of this kind draws with: its own, unless
// VANTREL_RASTER forced one. Workers 0: the queue's default (one per core
// besides the program's thread, which draws as it waits).
struct RasterChoice {
  raster::Mode mode;
  int workers;
};
RasterChoice rasterChoiceFor(raster::Mode own);

}  // namespace d3d
