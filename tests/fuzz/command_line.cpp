// The shell's command-line reading on any line: the options' effects and the
// application's copy, which must stay a terminated string within its buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/testing.h"
#include "shell_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (platform::testing::reset(), platform::testing::setDebugEcho(false), true);
  (void)started;
  if (size > 4096) return 0;
  std::vector<char> line(data, data + size);
  line.push_back('\0');
  // The copy is made from the line as the program received it, before parsing.
  char arguments[D3DFE_APP_ARGUMENTS_SIZE];
  std::memset(arguments, 'x', sizeof(arguments));
  D3DFEStripShellOptions(line.data(), arguments);
  if (std::memchr(arguments, '\0', sizeof(arguments)) == nullptr) std::abort();
  D3DFESetDefaults();
  D3DFEParseCommandLine(line.data());
  if (std::memchr(shell.captureDirectory, '\0', sizeof(shell.captureDirectory)) == nullptr) std::abort();
  // No surface is larger than 16384 on a side; neither may the window be.
  if (shell.windowWidth > 16384 || shell.windowHeight > 16384) std::abort();
  platform::testing::clearDebugOutput();
  return 0;
}
