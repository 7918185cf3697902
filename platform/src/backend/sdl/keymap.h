// Physical keys to Windows virtual-key codes. The program's keys are about places on
// the keyboard (A and Z raise and lower the model, the arrows steer it), so the code
// comes from the key's position, never from the letter a layout prints on it.
#pragma once

#include <SDL_scancode.h>

#include "platform/win32.h"

namespace platform::sdl {

// The virtual-key code of the key at `scancode` on a US keyboard; 0 for keys that
// Windows has no code for. Left and right modifiers keep their sided codes
// (VK_LSHIFT ...), which the window manager reports as the generic key.
UINT virtualKeyFromScancode(SDL_Scancode scancode);

}  // namespace platform::sdl
