// Key scripts: parsing, refusal of malformed lines and of files that are not
// regular files, and replay at presentations and at idle passes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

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

// A FIFO (or any file that is not a regular file) is refused at once: opening a
// FIFO for reading would wait for a writer that never comes.
TEST(KeyScriptParse, OnlyRegularFilesAreRead) {
  std::string dir = ::testing::TempDir() + "key_script_fifo_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string fifo = dir + "/keys.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, dir}) {
    std::vector<ScriptAction> actions;
    std::string error;
    EXPECT_FALSE(platform::loadKeyScript(path, actions, error)) << path;
    EXPECT_EQ(error, path + ": the key script is not a regular file");
  }
  const std::string file = dir + "/keys.txt";
  std::FILE* out = std::fopen(file.c_str(), "w");
  ASSERT_NE(out, nullptr);
  std::fputs("3 press F5\n", out);
  std::fclose(out);
  std::vector<ScriptAction> actions;
  std::string error;
  EXPECT_TRUE(platform::loadKeyScript(file, actions, error)) << error;
  EXPECT_EQ(actions.size(), 1u);
  std::remove(file.c_str());
  std::remove(fifo.c_str());
  rmdir(dir.c_str());
}

class KeyScriptReplay : public Win32Test {
 protected:
  // A shown window on a headless backend that replays `text`; frame 0 delivered.
  static HWND scriptedWindow(const char* text) {
    std::vector<ScriptAction> actions;
    std::string error;
    if (!platform::parseKeyScript(text, actions, error)) return nullptr;
    platform::win32::resetState(platform::createHeadlessBackend(actions, platform::DesktopInfo{}));
    WNDCLASSA wc{};
    wc.lpfnWndProc = recordingProc;
    wc.lpszClassName = "ScriptClass";
    RegisterClassA(&wc);
    HWND window =
        CreateWindowExA(0, "ScriptClass", "", kShellStyle, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOW);
    platform::testing::pumpMessages();
    return window;
  }
};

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

// While nothing is presented (minimised), each pass of the program's loop that shows
// nothing is a frame once a refresh period (16 ms at 60 Hz) has passed since the
// last one: the script goes on and restores the window. WaitMessage sleeps until
// the next such frame, so the manual clock shows exactly how long that took.
TEST_F(KeyScriptReplay, IdlePassesMoveTheScriptWhileNothingIsPresented) {
  HWND window = scriptedWindow("1 minimize\n4 restore\n");
  ASSERT_NE(window, nullptr);
  platform::desktop::framePresented();
  platform::testing::pumpMessages();
  ASSERT_TRUE(IsIconic(window));

  // Polls count a frame only once a refresh period has passed; the manual clock
  // stands still here, so however many polls go by, the restore does not come.
  for (int i = 0; i < 50; ++i) platform::testing::pumpMessages();
  EXPECT_TRUE(IsIconic(window));

  DWORD start = GetTickCount();
  for (int waits = 0; waits < 10 && IsIconic(window); ++waits) {
    WaitMessage();
    platform::testing::pumpMessages();
  }
  EXPECT_FALSE(IsIconic(window));
  EXPECT_EQ(GetTickCount() - start, 3u * 16u);  // frames 2, 3 and 4
}

// Activation reaches the window procedure as sent messages and queues nothing: it
// ends a wait all the same, so a program waiting while inactive sees it at once.
TEST_F(KeyScriptReplay, ActivationFromTheScriptEndsAWait) {
  HWND window = scriptedWindow("1 deactivate\n3 activate\n");
  ASSERT_NE(window, nullptr);
  platform::desktop::framePresented();
  platform::testing::pumpMessages();
  ASSERT_NE(lastOf(WM_ACTIVATEAPP), nullptr);
  EXPECT_EQ(lastOf(WM_ACTIVATEAPP)->wParam, static_cast<WPARAM>(FALSE));
  DWORD start = GetTickCount();
  EXPECT_TRUE(WaitMessage());
  EXPECT_EQ(lastOf(WM_ACTIVATEAPP)->wParam, static_cast<WPARAM>(TRUE));
  EXPECT_EQ(GetTickCount() - start, 2u * 16u);  // frames 2 and 3
}

}  // namespace
