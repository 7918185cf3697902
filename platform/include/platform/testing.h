// The test API of the platform layer: describe the machine, script and read back
// message boxes, read the debug output, inject input and failures, read the call
// log. Only tests and the headless program driver include it.
#pragma once

#include "platform/machine.h"
#include "platform/testing_win32.h"
#include "platform/testing_directx.h"
