// A value from outside (an environment variable, a file) as it may be shown in a
// message: cut to a few dozen characters and with every byte that is not plain
// printable ASCII escaped, so that neither its length nor terminal escape
// sequences inside it reach the user's terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t kShownValueLength = 64;

// `text` in double quotes: quotes and backslashes escaped with a backslash, other
// bytes outside ' '..'~' as \xNN; text beyond `limit` bytes is replaced by "...".
std::string printableQuoted(std::string_view text, std::size_t limit = kShownValueLength);

}  // namespace platform
