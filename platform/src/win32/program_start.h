// What the program's main() (entry/) asks of the platform before and after WinMain. Kept free
// of other includes so that the entry can use it without the platform's internals.
#pragma once

#include <string>

namespace platform::entry {

// Sets up the traces (VANTREL_TRACE), the machine (VANTREL_MACHINE), the key script (VANTREL_KEYS) and the
// backend (VANTREL_BACKEND). Returns false with a message for the user in `error`
// when any of them is malformed.
bool startProgram(std::string& error);
// The command line Windows would hand WinMain for these arguments (argv[1] on):
// joined by single spaces; an argument that is empty or holds a space or tab is put
// in double quotes.
std::string commandLine(int argc, const char* const* argv);
// Closes the backend (a real window goes away) after WinMain has returned.
void endProgram();

}  // namespace platform::entry
