// Subsystems of the platform that keep global state (the window manager, DirectDraw's
// driver records, the debug log) register a hook here; a test that resets the
// machine runs them all, in registration order, so every test starts from a clean
// machine.
#pragma once

namespace platform::lifecycle {

using ResetHook = void (*)();

void addResetHook(ResetHook hook);
void runResetHooks();

}  // namespace platform::lifecycle
