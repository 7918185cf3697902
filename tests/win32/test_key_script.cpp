// Key scripts: parsing, refusal of malformed lines, and replay at presentations.
#include "backend/headless/headless_backend.h"
#include "backend/key_script.h"
#include "core/desktop.h"
#include "win32/wm.h"
#include "win32_fixture.h"

namespace {

using namespace win32test;
using platform::ScriptAction;
using platform::ScriptVerb;

TEST(KeyScriptParse, ReadsActionsInFrameOrder) {
  std::vector<ScriptAction> actions;
  std::string error;
  ASSERT_TRUE(platform::parseKeyScript("# steering\n"
                                       "10 press F5\n"
                                       "  2 down left   # held\n"
                                       "10 alt RETURN\n"
                                       "3 menu 49809\n"
                                       "4 resize 320 240\n"
                                       "5 display 800 600 16\n"
                                       "0 answer cancel\n"
                                       "6 press 0x41\n"
                                       "7 minimize\n",
                                       actions, error))
      << error;
  ASSERT_EQ(actions.size(), 9u);
  EXPECT_EQ(actions[0].verb, ScriptVerb::Answer);
  EXPECT_EQ(actions[0].args[0], static_cast<uint32_t>(IDCANCEL));
  EXPECT_EQ(actions[1].verb, ScriptVerb::Down);
  EXPECT_EQ(actions[1].args[0], static_cast<uint32_t>(VK_LEFT));
  EXPECT_EQ(actions[2].args[0], 49809u);
  EXPECT_EQ(actions[3].args[1], 240u);
  EXPECT_EQ(actions[4].args[2], 16u);
  EXPECT_EQ(actions[5].args[0], static_cast<uint32_t>('A'));
  EXPECT_EQ(actions[7].verb, ScriptVerb::Press);  // same frame: file order kept
  EXPECT_EQ(actions[7].args[0], static_cast<uint32_t>(VK_F5));
  EXPECT_EQ(actions[8].verb, ScriptVerb::Alt);
  EXPECT_EQ(actions[8].line, 4);
}

TEST(KeyScriptParse, MalformedLinesAreNamed) {
  struct Case {
    const char* text;
    const char* fragment;
  } cases[] = {
      {"1 press F5\nx press F5\n", "line 2: expected a frame number"},
      {"1 jump F5\n", "line 1: unknown action \"jump\""},
      {"1 press NOPE\n", "line 1: unknown key \"NOPE\""},
      {"1 press F25\n", "unknown key"},
      {"1 press\n", "takes 1 argument(s), found 0"},
      {"1 minimize now\n", "takes 0 argument(s), found 1"},
      {"1 menu 70000\n", "menu command must be a number"},
      {"1 display 800 600 15\n", "bits per pixel"},
      {"1 resize 0 10\n", "size must be"},
      {"1 answer MAYBE\n", "unknown answer"},
      {"-1 press A\n", "expected a frame number"},
      {"99999999999 press A\n", "expected a frame number"},
      {"5\n", "missing action"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptAction> actions;
    std::string error;
    EXPECT_FALSE(platform::parseKeyScript(c.text, actions, error)) << c.text;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(KeyScriptParse, KeyNames) {
  struct Case {
    const char* name;
    UINT vk;
  } cases[] = {{"LEFT", VK_LEFT}, {"return", VK_RETURN}, {"F1", VK_F1},     {"F12", VK_F12},  {"a", 'A'},
               {"7", '7'},        {"SPACE", VK_SPACE},   {"Escape", VK_ESCAPE}, {"TAB", VK_TAB}, {"0x70", VK_F1},
               {"65", 'A'},       {"NUMPAD3", VK_NUMPAD3}};
  for (const Case& c : cases) {
    UINT vk = 0;
    EXPECT_TRUE(platform::virtualKeyFromName(c.name, vk)) << c.name;
    EXPECT_EQ(vk, c.vk) << c.name;
  }
  UINT vk = 0;
  EXPECT_FALSE(platform::virtualKeyFromName("", vk));
  EXPECT_FALSE(platform::virtualKeyFromName("F0", vk));
  EXPECT_FALSE(platform::virtualKeyFromName("255", vk));
}

TEST(KeyScriptParse, MissingFileIsNamed) {
  std::vector<ScriptAction> actions;
  std::string error;
  EXPECT_FALSE(platform::loadKeyScript("/nonexistent/keys.txt", actions, error));
  EXPECT_NE(error.find("/nonexistent/keys.txt"), std::string::npos);
}

class KeyScriptReplay : public Win32Test {};

TEST_F(KeyScriptReplay, ActionsArriveAfterTheirFrameIsPresented) {
  std::vector<ScriptAction> actions;
  std::string error;
  ASSERT_TRUE(platform::parseKeyScript("0 answer CANCEL\n1 press F5\n2 minimize\n", actions, error));
  platform::win32::resetState(platform::createHeadlessBackend(actions, platform::DesktopInfo{}));
  WNDCLASSA wc{};
  wc.lpfnWndProc = recordingProc;
  wc.lpszClassName = "ScriptClass";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "ScriptClass", "", kShellStyle, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(window, SW_SHOW);
  received().clear();

  platform::testing::pumpMessages();  // frame 0: the answer is queued
  EXPECT_EQ(MessageBoxA(nullptr, "q", "c", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(countOf(WM_KEYDOWN), 0);
  platform::desktop::framePresented();
  platform::testing::pumpMessages();
  ASSERT_EQ(countOf(WM_KEYDOWN), 1);
  EXPECT_EQ(lastOf(WM_KEYDOWN)->wParam, static_cast<WPARAM>(VK_F5));
  EXPECT_FALSE(IsIconic(window));
  platform::desktop::framePresented();
  platform::testing::pumpMessages();
  EXPECT_TRUE(IsIconic(window));
}

}  // namespace
