/*
 * Appends byte by byte; the limit counts input bytes, so escapes can make the result longer.
 */
#include "core/printable.h"

namespace platform {

std::string printableQuoted(std::string_view text, std::size_t limit) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  // Unsigned, so that bytes from 0x80 up stay positive and both kHex indexes stay within 0 to 15.
  for (unsigned char c : text.substr(0, limit)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= ' ' && c <= '~') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  out += '"';
  if (text.size() > limit) out += "...";
  return out;
}

}  // namespace platform
