#include "core/lifecycle.h"

#include <cstddef>
#include <vector>

namespace platform::lifecycle {
namespace {

std::vector<ResetHook>& hooks() {
  static std::vector<ResetHook> registered;
  return registered;
}

}  // namespace

void addResetHook(ResetHook hook) {
  if (!hook) return;
  for (ResetHook known : hooks())
    if (known == hook) return;  // registering twice must not reset twice
  hooks().push_back(hook);
}

void runResetHooks() {
  // A hook may register another one; index so the new one runs too.
  for (std::size_t i = 0; i < hooks().size(); ++i) hooks()[i]();
}

}  // namespace platform::lifecycle
