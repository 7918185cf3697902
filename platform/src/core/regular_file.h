// Reading a whole file that the user named (a key script, a bitmap): only a regular
// file is read. A FIFO, a device or a directory is refused without blocking, so a
// wrong path can never hang the program at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class FileReadError : uint8_t {
  None,
  CannotOpen,   // missing, no permission ...
  NotRegular,   // a FIFO, a device, a directory ...
  TooLarge,     // more than the caller's limit
  CannotRead,
};

// Reads at most `maxBytes`; a longer file is TooLarge and nothing is kept.
FileReadError readRegularFile(const char* path, size_t maxBytes, std::vector<uint8_t>& bytes);

}  // namespace platform
