// The program's declaration and its text windows: what AppStart hands the shell,
// the five windows and their exact texts, the page and show/hide keys, and the
// text drawn (or not) in the frame.
#include <string>

#include "print3d.h"
#include "print3d_state.h"
#include "test_demo.h"

namespace {

namespace pt = platform::testing;

// The tests drive the program through its own entry points, AppStart, AppWindowMessage and AppEnd,
// either directly or inside a whole run by runDemo. They then compare the page and visibility
// state in demo with the windows whose numbers demoText holds. Window contents are read through
// Print3DWindowInUse, which gives null for a number not in use. A test that calls AppStart itself
// ends with AppEnd, which deletes the windows.
class DemoTextTest : public DemoTest {
 protected:
  static void key(WPARAM vk) { AppWindowMessage(nullptr, WM_KEYDOWN, vk, 0); }

  // Joins the non-empty rows with single spaces, so rows "a", "" and "b" give "a b" and expected
  // texts need not know where lines break. A missing window gives an empty string.
  static std::string bodyOf(DWORD window) {
    const Print3DWindow* w = Print3DWindowInUse(window);
    std::string text;
    if (!w) return text;
    for (DWORD row = 0; row < w->rows; ++row) {
      const char* line = w->text + row * w->rowStride;
      if (!*line) continue;
      if (!text.empty()) text += ' ';
      text += line;
    }
    return text;
  }

  // Zero also stands for a missing window, so a clear bit means something only once the window is
  // known to exist.
  static DWORD flagsOf(DWORD window) {
    const Print3DWindow* w = Print3DWindowInUse(window);
    return w ? w->flags : 0;
  }
};

TEST_F(DemoTextTest, StartDeclaresTheProgramAndItsWindows) {
  EXPECT_EQ(runDemo("-AUTOKILL_TIME=0"), 555);
  EXPECT_STREQ(shell.caption, "D3DVantrel");
  // Only these four bits must be set; other flags are left free.
  EXPECT_EQ(shell.programFlags & 0x01010028u, 0x01010028u);
  EXPECT_NE(shell.icon, nullptr);
  EXPECT_EQ(shell.clearFrame, 0);
  // The windows outlive the run's end only as numbers: AppEnd deleted them.
  for (DWORD page : demoText.pageWindows) EXPECT_EQ(page, 0u);
  EXPECT_EQ(demoText.helpWindow, 0u);
}

TEST_F(DemoTextTest, WindowsKeepTheirExactTexts) {
  AppStart(GetModuleHandleA(nullptr), nullptr, nullptr);
  const Print3DWindow* help = Print3DWindowInUse(demoText.helpWindow);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(flagsOf(demoText.helpWindow) & PRINT3D_TITLE_SHOWN, 0u);
  EXPECT_EQ(help->windowColour, 0x40A000A0u);
  EXPECT_EQ(help->textColour, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(help->x, 1.0f * 6.4f);
  EXPECT_FLOAT_EQ(help->y, 90.0f * 4.8f);
  EXPECT_EQ(bodyOf(demoText.helpWindow), "(CURSOR, A, Z) Move Vantrel (SPACE) Fire button.");

  const char* titles[] = {"VANTREL Motion Blur   ", "VANTREL Motion Blur  (1 of 3)", "VANTREL Motion Blur  (2 of 3)",
                          "VANTREL Motion Blur  (3 of 3)"};
  const char* bodyStarts[] = {"", "This motion-blur effect has been created by rendering recursively",
                              "A target texture is created which contains the motion blurred object",
                              "This texture containing the motion blurred object is blended"};
  for (int page = 0; page < DEMO_PAGE_COUNT; ++page) {
    SCOPED_TRACE(page);
    const Print3DWindow* w = Print3DWindowInUse(demoText.pageWindows[page]);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->leftTitle, titles[page]);
    std::string body = bodyOf(demoText.pageWindows[page]);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The empty prefix of page 0 matches any body.
    EXPECT_EQ(body.rfind(bodyStarts[page], 0), 0u) << body;
    EXPECT_EQ((flagsOf(demoText.pageWindows[page]) & PRINT3D_BODY_SHOWN) != 0, page != 0);
  }
  AppEnd();
  EXPECT_EQ(Print3DWindowInUse(1), nullptr);
}

TEST_F(DemoTextTest, F1AndF2PageRoundTheFourWindows) {
  AppStart(GetModuleHandleA(nullptr), nullptr, nullptr);
  key(VK_F1);
  // F1 steps back, so page 0 wraps to 3; F2 steps forward and wraps 3 to 0.
  EXPECT_EQ(demo.textPage, 3);
  key(VK_F2);
  EXPECT_EQ(demo.textPage, 0);
  for (WPARAM vk : {VK_F1, VK_F2}) {
    demo.textPage = 2;
    // Four presses make a full circle: F1 goes 2, 1, 0, 3, 2 and F2 goes 2, 3, 0, 1, 2.
    for (int press = 0; press < 4; ++press) key(vk);
    EXPECT_EQ(demo.textPage, 2);
  }
  key(VK_F2);
  key(VK_F2);
  EXPECT_EQ(demo.textPage, 0);
  // Other keys and messages change nothing.
  AppWindowMessage(nullptr, WM_KEYUP, VK_F2, 0);
  // WM_CHAR carries a character code, and the value of VK_F2 is the letter q there.
  AppWindowMessage(nullptr, WM_CHAR, VK_F2, 0);
  key(VK_F4);
  EXPECT_EQ(demo.textPage, 0);
  AppEnd();
}

TEST_F(DemoTextTest, F3HidesAllBodiesAndShowsThemBackExceptTheTitlePage) {
  AppStart(GetModuleHandleA(nullptr), nullptr, nullptr);
  // The extra last slot holds the help window's flags, which F3 must leave alone.
  DWORD before[DEMO_PAGE_COUNT + 1];
  for (int page = 0; page < DEMO_PAGE_COUNT; ++page) before[page] = flagsOf(demoText.pageWindows[page]);
  before[DEMO_PAGE_COUNT] = flagsOf(demoText.helpWindow);

  key(VK_F3);
  EXPECT_FALSE(demo.textVisible);
  for (int page = 0; page < DEMO_PAGE_COUNT; ++page)
    EXPECT_EQ(flagsOf(demoText.pageWindows[page]) & PRINT3D_BODY_SHOWN, 0u) << page;
  EXPECT_EQ(flagsOf(demoText.helpWindow), before[DEMO_PAGE_COUNT]);

  key(VK_F3);
  EXPECT_TRUE(demo.textVisible);
  for (int page = 0; page < DEMO_PAGE_COUNT; ++page)
    EXPECT_EQ(flagsOf(demoText.pageWindows[page]), before[page]) << page;
  EXPECT_EQ(flagsOf(demoText.helpWindow), before[DEMO_PAGE_COUNT]);
  AppEnd();
}

// Keys that arrive before AppStart (while the window is being made) or after
// AppEnd find no windows and must not touch any.
TEST_F(DemoTextTest, KeysWithoutWindowsAreHarmless) {
  // Puts back the state before AppStart, with no window numbers set.
  ResetDemoState();
  demoText = DemoText();
  key(VK_F3);
  key(VK_F3);
  key(VK_F1);
  EXPECT_TRUE(demo.textVisible);
  EXPECT_EQ(demo.textPage, 3);
}

// The overlay draws through the real device; the recording device sees only the
// demonstration's own draws, so the difference is the text.
TEST_F(DemoTextTest, TextIsDrawnOnlyWhileVisible) {
  // Static so that the lambda can use them without a capture. They outlive the test body, hence
  // the explicit reset.
  static uint64_t lastCount;
  static std::vector<uint64_t> textDraws;
  lastCount = 0;
  textDraws.clear();
  run.afterFrame = [](int frame) {
    uint64_t count = pt::dxCallCount("IDirect3DDevice7::DrawIndexedPrimitive");
    uint64_t own = 0;
    for (const DemoCall& call : run.device.calls) own += call.kind == DemoCall::DrawQuad;
    // The call count is a running total, so a rise from 50 to 60 with 4 own quads leaves 6 text
    // draws. The own calls must therefore be those of this frame alone.
    textDraws.push_back(count - lastCount - own);
    lastCount = count;
    // A key pressed after frame 2 first shows in frame 3, so frames 3 and 4 have no text and frame
    // 5 has it again.
    if (frame == 2) pt::pressKey(VK_F3);
    if (frame == 4) pt::pressKey(VK_F3);
  };
  EXPECT_EQ(runDemo("-AUTOKILL_TIME=6 -WIDTH=320 -HEIGHT=240"), 555);
  ASSERT_EQ(textDraws.size(), 7u);
  EXPECT_GT(textDraws[2], 0u);
  EXPECT_EQ(textDraws[3], 0u);
  EXPECT_EQ(textDraws[4], 0u);
  EXPECT_EQ(textDraws[5], textDraws[2]);
}

}  // namespace
