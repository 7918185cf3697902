// Physical keys to Windows virtual-key codes, from the browser's KeyboardEvent.code
// ("KeyA", "ArrowLeft" ...). The code names the key's place on the keyboard, not
// the letter the layout prints on it: A and Z raise and lower the model wherever
// they are on a French or German keyboard.
#pragma once

#include "platform/win32.h"

namespace platform::web {

// The virtual-key code of the key the browser names `code`; 0 for a key Windows has
// no code for, an unknown name or null. Left and right modifiers keep their sided
// codes (VK_LSHIFT ...), which the window manager reports as the generic key.
UINT virtualKeyFromCode(const char* code);

}  // namespace platform::web
