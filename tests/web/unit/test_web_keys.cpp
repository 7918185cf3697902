#include <gtest/gtest.h>

#include "backend/web/web_keys.h"

namespace {

using platform::web::virtualKeyFromCode;

TEST(WebKeys, PhysicalCodesGiveTheKeysAtThosePlaces) {
  // The browser names keys by their place on a US keyboard: on a French layout the
  // key printed "Q" still reports "KeyA", and must rise like A.
  const struct {
    const char* code;
    UINT vk;
  } cases[] = {
      {"KeyA", 'A'},
      {"KeyZ", 'Z'},
      {"Digit1", '1'},
      {"Digit0", '0'},
      {"F1", VK_F1},
      {"F12", VK_F12},
      {"F24", VK_F24},
      {"Space", VK_SPACE},
      {"Enter", VK_RETURN},
      {"NumpadEnter", VK_RETURN},
      {"Tab", VK_TAB},
      {"Escape", VK_ESCAPE},
      {"ArrowLeft", VK_LEFT},
      {"ArrowUp", VK_UP},
      {"Numpad0", VK_NUMPAD0},
      {"Numpad9", VK_NUMPAD9},
      {"NumpadAdd", VK_ADD},
      {"AltLeft", VK_LMENU},
      {"ShiftRight", VK_RSHIFT},
      {"ControlLeft", VK_LCONTROL},
      {"IntlBackslash", VK_OEM_5},
  };
  for (const auto& c : cases) EXPECT_EQ(virtualKeyFromCode(c.code), c.vk) << c.code;
}

TEST(WebKeys, NamesWithoutAWindowsKeyGiveNone) {
  for (const char* code : {"", "Unidentified", "Key", "KeyAA", "Keya", "Digit", "Digit10", "F0", "F25", "F1x", "Numpad",
                           "NumpadX", "Fn", "ArrowLeftX"})
    EXPECT_EQ(virtualKeyFromCode(code), 0u) << '"' << code << '"';
  EXPECT_EQ(virtualKeyFromCode(nullptr), 0u);
}

}  // namespace
