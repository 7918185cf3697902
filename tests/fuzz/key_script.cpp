// The key-script parser on any text: it accepts or refuses with a message that
// names the line, and never crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "backend/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<platform::ScriptAction> actions;
  std::string error;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!platform::parseKeyScript(text, actions, error) && error.empty()) std::abort();
  return 0;
}
