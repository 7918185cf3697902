/*
 * Turns a browser key name into a virtual-key code in two stages. A table of exact names is
 * searched first, then names made of a prefix and a letter or number are worked out by arithmetic.
 * A name that fits neither gives 0, which callers can take as "no key".
 */
#include "backend/web/web_keys.h"

#include <cstring>
#include <string_view>

namespace platform::web {
namespace {

struct Named {
  std::string_view code;
  UINT vk;
};

// Several names may share one code: both Enter keys give VK_RETURN, and Backslash and
// IntlBackslash both give VK_OEM_5. Numpad0 has to be listed here because numbered() accepts only
// the digits 1 to 9 after "Numpad".
constexpr Named kNamed[] = {
    {"Enter", VK_RETURN},
    {"Escape", VK_ESCAPE},
    {"Backspace", VK_BACK},
    {"Tab", VK_TAB},
    {"Space", VK_SPACE},
    {"Minus", VK_OEM_MINUS},
    {"Equal", VK_OEM_PLUS},
    {"BracketLeft", VK_OEM_4},
    {"BracketRight", VK_OEM_6},
    {"Backslash", VK_OEM_5},
    {"IntlBackslash", VK_OEM_5},
    {"Semicolon", VK_OEM_1},
    {"Quote", VK_OEM_7},
    {"Backquote", VK_OEM_3},
    {"Comma", VK_OEM_COMMA},
    {"Period", VK_OEM_PERIOD},
    {"Slash", VK_OEM_2},
    {"CapsLock", VK_CAPITAL},
    {"PrintScreen", VK_SNAPSHOT},
    {"ScrollLock", VK_SCROLL},
    {"Pause", VK_PAUSE},
    {"Insert", VK_INSERT},
    {"Home", VK_HOME},
    {"PageUp", VK_PRIOR},
    {"Delete", VK_DELETE},
    {"End", VK_END},
    {"PageDown", VK_NEXT},
    {"ArrowRight", VK_RIGHT},
    {"ArrowLeft", VK_LEFT},
    {"ArrowDown", VK_DOWN},
    {"ArrowUp", VK_UP},
    {"NumLock", VK_NUMLOCK},
    {"NumpadDivide", VK_DIVIDE},
    {"NumpadMultiply", VK_MULTIPLY},
    {"NumpadSubtract", VK_SUBTRACT},
    {"NumpadAdd", VK_ADD},
    {"NumpadEnter", VK_RETURN},
    {"Numpad0", VK_NUMPAD0},
    {"NumpadDecimal", VK_DECIMAL},
    {"ContextMenu", VK_APPS},
    {"ControlLeft", VK_LCONTROL},
    {"ShiftLeft", VK_LSHIFT},
    {"AltLeft", VK_LMENU},
    {"MetaLeft", VK_LWIN},
    {"ControlRight", VK_RCONTROL},
    {"ShiftRight", VK_RSHIFT},
    {"AltRight", VK_RMENU},
    {"MetaRight", VK_RWIN},
};

// "KeyA" ... "KeyZ", "Digit0" ... "Digit9", "F1" ... "F24", "Numpad1" ... "Numpad9".
UINT numbered(std::string_view code) {
  // Succeeds only if something follows the prefix, so rest[0] can be read without a further length
  // test.
  auto after = [&](std::string_view prefix, std::string_view& rest) {
    if (code.substr(0, prefix.size()) != prefix) return false;
    rest = code.substr(prefix.size());
    return !rest.empty();
  };
  std::string_view rest;
  // Virtual-key codes of letters and digits equal their ASCII values, so "KeyA" gives 0x41 and
  // "Digit0" gives 0x30.
  if (after("Key", rest)) return rest.size() == 1 && rest[0] >= 'A' && rest[0] <= 'Z' ? UINT(rest[0]) : 0;
  if (after("Digit", rest)) return rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9' ? UINT(rest[0]) : 0;
  if (after("Numpad", rest))
    return rest.size() == 1 && rest[0] >= '1' && rest[0] <= '9' ? VK_NUMPAD1 + (rest[0] - '1') : 0;
  // Takes one or two digits with no leading zero, so "F0" and "F01" give 0. "F12" makes n = 1 * 10
  // + 2 = 12 and returns VK_F1 + 11; "F25" parses but fails the range test below.
  if (after("F", rest)) {
    if (rest.size() > 2 || rest[0] < '1' || rest[0] > '9') return 0;
    int n = rest[0] - '0';
    if (rest.size() == 2) {
      if (rest[1] < '0' || rest[1] > '9') return 0;
      n = n * 10 + (rest[1] - '0');
    }
    return n >= 1 && n <= 24 ? VK_F1 + static_cast<UINT>(n - 1) : 0;
  }
  return 0;
}

}  // namespace

UINT virtualKeyFromCode(const char* code) {
  if (!code) return 0;
  // Reads at most 64 bytes, so a missing terminator cannot send the scan further.
  std::string_view name(code, strnlen(code, 64));
  for (const Named& n : kNamed)
    if (n.code == name) return n.vk;
  return numbered(name);
}

}  // namespace platform::web
