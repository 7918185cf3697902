// Print3D windows: creation and the counter, flags, titles, output with word
// wrap, cut words and scrolling, size fitting and titled windows. None of it
// needs a device.
#include <string>
#include <vector>

#include "print3d_fixture.h"

namespace {

using Print3DWindows = Print3DTest;
using Texts = std::vector<std::string>;

// Numbers start at 1, because 0 is what creation returns when it fails. The stride is one more
// than the characters asked for, 10 + 1 = 11, and the flags 0x07 combine in use (0x01), body shown
// (0x02) and title shown (0x04).
TEST_F(Print3DWindows, CreationFillsTheRecordAndTakesTheCounter) {
  DWORD window = D3DTPrint3DCreateWindow(10, 3);
  ASSERT_EQ(window, 1u);
  EXPECT_EQ(print3dWindowCounter, 2u);
  const Print3DWindow& w = Window(window);
  EXPECT_EQ(w.flags, 0x07u);
  EXPECT_EQ(w.rowStride, 11u);
  EXPECT_EQ(w.rows, 3u);
  EXPECT_EQ(w.cursor, 0u);
  EXPECT_EQ(w.titleSize, 1.0f);
  EXPECT_EQ(w.titleWidth, 0.0f);
  EXPECT_EQ(w.leftTitleColour, 0xFFFFFF00u);
  EXPECT_EQ(w.rightTitleColour, 0xFFFFFF00u);
  EXPECT_EQ(w.titleBarColour, 0xFF3030FFu);
  EXPECT_EQ(w.bodySize, 0.5f);
  EXPECT_EQ(w.textColour, 0xFFFFFFFFu);
  EXPECT_EQ(w.windowColour, 0xFF8080FFu);
  EXPECT_EQ(w.x, 0.0f);
  EXPECT_EQ(w.y, 0.0f);
  EXPECT_EQ(w.width, 20.0f);
  EXPECT_EQ(w.height, 20.0f);
  EXPECT_EQ(Rows(window), Texts({"", "", ""}));
  EXPECT_STREQ(w.leftTitle, "");
  EXPECT_STREQ(w.rightTitle, "");
  EXPECT_EQ(D3DTPrint3DCreateWindow(5, 1), 2u);
}

// Number 0 is not handed out, so 499 creations use up the numbers 1 to 499 and the next one starts
// again at 1.
TEST_F(Print3DWindows, TheFiveHundredthCreationWrapsToWindowOne) {
  for (DWORD expected = 1; expected < 500; expected++) {
    ASSERT_EQ(D3DTPrint3DCreateWindow(4, 1), expected);
  }
  // This text shows later whether the wrapped creation starts with empty rows. The check after it
  // makes sure that the warning expected below comes from the 500th creation and not from an
  // earlier one.
  D3DTPrint3DWindowOutput(1, "old");
  EXPECT_FALSE(DebugSaid("MAX_WINDOWS overflow"));

  EXPECT_EQ(D3DTPrint3DCreateWindow(8, 2), 1u);
  EXPECT_TRUE(DebugSaid("\nD3DTPrint3DCreateWindow WARNING: MAX_WINDOWS overflow.\n"));
  // Window 1 is replaced although it was still in use: the stride 8 + 1 = 9 and the two empty rows
  // belong to the new call, and "old" is gone.
  EXPECT_EQ(Window(1).rowStride, 9u);
  EXPECT_EQ(Rows(1), Texts({"", ""}));
  // The counter goes on from the wrapped number, so window 2 is taken over next although it was
  // not deleted.
  EXPECT_EQ(D3DTPrint3DCreateWindow(4, 1), 2u);
}

// Deletion does not hand numbers back. After three creations the next window is 4, not 1, so a
// number kept from before the deletion does not at once mean a new window.
TEST_F(Print3DWindows, DeletingAllKeepsTheCounter) {
  D3DTPrint3DCreateWindow(4, 1);
  D3DTPrint3DCreateWindow(4, 1);
  D3DTPrint3DCreateWindow(4, 1);
  D3DTPrint3DDeleteAllWindows();
  for (DWORD window = 0; window < PRINT3D_MAX_WINDOWS; window++) {
    // An ASSERT ends the test at the first bad entry instead of reporting the whole table.
    ASSERT_EQ(Window(window).flags, 0u);
    ASSERT_EQ(Window(window).text, nullptr);
  }
  EXPECT_EQ(D3DTPrint3DCreateWindow(4, 1), 4u);
}

TEST_F(Print3DWindows, DeletingAWindowNotInUseOnlyClearsItsFlags) {
  // Flags are stored even for an entry that was not created: 0x02 for the body and 0x10 for opaque
  // give 0x12, without the in-use bit 0x01. Deletion has to clear them although the entry has no
  // text.
  D3DTPrint3DSetWindowFlags(7, P3DW_SHOW_BODY | P3DW_OPAQUE);
  EXPECT_EQ(Window(7).flags, 0x12u);
  D3DTPrint3DDeleteWindow(7);
  EXPECT_EQ(Window(7).flags, 0u);
  D3DTPrint3DDeleteWindow(PRINT3D_MAX_WINDOWS);  // beyond the table: nothing
  D3DTPrint3DDeleteWindow(0xFFFFFFFFu);
}

struct FlagCase {
  DWORD bits;
  DWORD flags;  // starting from a new window's 0x07
};

TEST_F(Print3DWindows, FlagsApplyInOrderAndTheLastFourOnlySet) {
  const FlagCase cases[] = {
      {P3DW_SHOW_BODY | P3DW_HIDE_BODY, 0x05},    // shown, then hidden
      {P3DW_SHOW_TITLE | P3DW_HIDE_TITLE, 0x03},  // likewise the title
      {P3DW_HIDE_BODY | P3DW_HIDE_TITLE, 0x01},
      {P3DW_OPAQUE, 0x17},
      {P3DW_NO_PANELS, 0x27},
      {P3DW_PLAIN_PANELS, 0x87},
      {P3DW_AUTO_SIZE, 0x47},
  };
  for (const FlagCase& c : cases) {
    // Flags add up from call to call, so each case needs a new window to start from 0x07.
    DWORD window = D3DTPrint3DCreateWindow(10, 2);
    D3DTPrint3DSetWindowFlags(window, c.bits);
    EXPECT_EQ(Window(window).flags, c.flags) << "bits " << c.bits;
  }
  DWORD window = D3DTPrint3DCreateWindow(10, 2);
  // The first call gives 0x07 | 0xF0 = 0xF7. The second shows and then hides both body and title,
  // which clears 0x02 and 0x04 and leaves 0xF1: the upper four bits stay set, as no argument bit
  // clears them.
  D3DTPrint3DSetWindowFlags(window, 0xF0);
  D3DTPrint3DSetWindowFlags(window, 0x0F);
  EXPECT_EQ(Window(window).flags, 0xF1u);
}

TEST_F(Print3DWindows, AutoSizeFitsAtOnceAndAfterEveryOutput) {
  DWORD window = D3DTPrint3DCreateWindow(20, 4);
  // Setting the flag fits the window straight away, without waiting for output. Shown titles count
  // towards the width, so they are hidden here to leave the body as the only measure.
  D3DTPrint3DSetWindowFlags(window, P3DW_HIDE_TITLE | P3DW_AUTO_SIZE);
  EXPECT_FLOAT_EQ(Window(window).width, 14.0f);  // no text: 0 - 2 + 16
  // A window without text is still one row high: 14.5 + 16 = 30.5.
  EXPECT_FLOAT_EQ(Window(window).height, 0.5f * 29.0f + 16.0f);
  D3DTPrint3DWindowOutput(window, "A\nA");
  // The widest row decides, so two rows of one "A" are as wide as one: about 11.96 + 14 = 25.96.
  // The height does grow with the second row, to 29 + 16 = 45.
  EXPECT_NEAR(Window(window).width, 0.5f * 255.0f * 0.0938f + 14.0f, 1e-3);
  EXPECT_FLOAT_EQ(Window(window).height, 2 * 0.5f * 29.0f + 16.0f);
}

TEST_F(Print3DWindows, SetWindowStoresVirtualUnits) {
  DWORD window = D3DTPrint3DCreateWindow(10, 2);
  // Position and size are given as percentages of a 640 x 480 screen: x is 1% of 640 = 6.4, y is
  // 90% of 480 = 432, the width 55% of 640 = 352 and the height 8% of 480 = 38.4.
  D3DTPrint3DSetWindow(window, 0x40A000A0, 0xFFFFFFFF, 0.5f, 1.0f, 90.0f, 55.0f, 8.0f);
  const Print3DWindow& w = Window(window);
  EXPECT_EQ(w.windowColour, 0x40A000A0u);
  EXPECT_EQ(w.textColour, 0xFFFFFFFFu);
  EXPECT_EQ(w.bodySize, 0.5f);
  EXPECT_FLOAT_EQ(w.x, 6.4f);
  EXPECT_FLOAT_EQ(w.y, 432.0f);
  EXPECT_FLOAT_EQ(w.width, 352.0f);
  EXPECT_FLOAT_EQ(w.height, 38.4f);
}

TEST_F(Print3DWindows, SetTitleKeepsAbsentTextsAndCutsLongOnes) {
  DWORD window = D3DTPrint3DCreateWindow(10, 2);
  D3DTPrint3DSetTitle(window, 0x11111111, 0.6f, 0x22222222, "Left", 0x33333333, "Right");
  const Print3DWindow& w = Window(window);
  EXPECT_EQ(w.titleBarColour, 0x11111111u);
  EXPECT_EQ(w.titleSize, 0.6f);
  EXPECT_EQ(w.leftTitleColour, 0x22222222u);
  EXPECT_EQ(w.rightTitleColour, 0x33333333u);
  EXPECT_FLOAT_EQ(w.titleWidth, D3DTPrint3DTextWidth(0.6f, "Left") + 10.0f);

  std::string longTitle(1500, 'x');
  // A null title means "keep the text", while the size and colours of the same call still apply.
  // The title width is therefore worked out again from the kept "Left" at the new size 1.0. The
  // 1500 characters are cut to 999.
  D3DTPrint3DSetTitle(window, 0, 1.0f, 0, nullptr, 0, longTitle.c_str());
  EXPECT_STREQ(w.leftTitle, "Left");
  EXPECT_EQ(std::string(w.rightTitle), std::string(999, 'x'));
  EXPECT_FLOAT_EQ(w.titleWidth, D3DTPrint3DTextWidth(1.0f, "Left") + 10.0f);
}

struct OutputCase {
  const char* name;
  DWORD characters, rows;
  // Each text is a separate output call, which lets a case check what carries over from one call
  // to the next.
  std::vector<const char*> outputs;
  Texts expected;
};

// In the first case "aaa" and the eight b's would need 3 + 1 + 8 = 12 of 10 places, so the b's
// start a new row; "cc" would then need 8 + 1 + 2 = 11 and wraps too. In the second case 4 + 1 + 5
// = 10 fits exactly.
TEST_F(Print3DWindows, OutputWrapsCutsAndScrolls) {
  const OutputCase cases[] = {
      // A space before a word that no longer fits ends the row and is dropped.
      {"word wrap", 10, 3, {"aaa bbbbbbbb cc"}, {"aaa", "bbbbbbbb", "cc"}},
      {"a word that just fits stays", 10, 2, {"aaaa bbbbb"}, {"aaaa bbbbb", ""}},
      // Words of a row's length less one or more are cut rather than wrapped.
      {"a word nearly a row long", 10, 2, {"a bbbbbbbbb"}, {"a bbbbbbbb", "b"}},
      // A word longer than a row is cut at the row's end.
      {"long word", 5, 3, {"abcdefghijkl"}, {"abcde", "fghij", "kl"}},
      {"scroll", 3, 3, {"1\n2\n3\n4"}, {"2", "3", "4"}},
      // Text ending with a newline on the last row scrolls only with the next output.
      {"newline on the last row", 3, 3, {"1\n2\n3\n"}, {"1", "2", "3"}},
      {"next output after it", 3, 3, {"1\n2\n3\n", "x"}, {"2", "3", "x"}},
      {"outputs continue the row", 10, 2, {"ab", "cd", "\nef"}, {"abcd", "ef"}},
      {"a word that fits no row is cut, not wrapped", 4, 3, {"a bcdefg"}, {"a bc", "defg", ""}},
      // A full row ends by itself, so a newline right after it leaves a row empty.
      {"newline after a full row", 3, 3, {"abc\nd"}, {"abc", "", "d"}},
      {"help window",
       50,
       3,
       {"(CURSOR, A, Z) Move Vantrel\n(SPACE) Fire button.\n"},
       {"(CURSOR, A, Z) Move Vantrel", "(SPACE) Fire button.", ""}},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD window = D3DTPrint3DCreateWindow(c.characters, c.rows);
    // The text goes in as an argument of "%s", so a percent sign in a case would be printed and
    // not read as a format.
    for (const char* text : c.outputs) D3DTPrint3DWindowOutput(window, "%s", text);
    // Rows are compared as a whole, so a case must list the empty ones as well.
    EXPECT_EQ(Rows(window), c.expected);
  }
}

TEST_F(Print3DWindows, OutputFormatsWithinItsBuffer) {
  DWORD window = D3DTPrint3DCreateWindow(20, 2);
  D3DTPrint3DWindowOutput(window, "%d-%s", 42, "x");
  EXPECT_EQ(Row(window, 0), "42-x");

  // A 5-character, 1-row window formats at most (1 + 1) x (6 + 1) - 1 = 13
  // characters: "abcdefghijklm" leaves "klm" on its one row, where the whole
  // text would have left "pqrst".
  DWORD small = D3DTPrint3DCreateWindow(5, 1);
  // The 13 characters kept are cut into "abcde", "fghij" and "klm". With a single row each new
  // piece scrolls the one before it away.
  D3DTPrint3DWindowOutput(small, "%s", "abcdefghijklmnopqrst");
  EXPECT_EQ(Row(small, 0), "klm");
}

TEST_F(Print3DWindows, WindowsNotInUseIgnoreOutputTitlesAndSizing) {
  DWORD window = D3DTPrint3DCreateWindow(10, 2);
  D3DTPrint3DDeleteWindow(window);
  // These are the number that stands for failure, a deleted window, one not created in this test,
  // and two numbers past 499, the last one that creation hands out.
  const DWORD numbers[] = {0, window, 499, 500, 0xFFFFFFFFu};
  for (DWORD number : numbers) {
    D3DTPrint3DWindowOutput(number, "text");
    D3DTPrint3DSetTitle(number, 0, 1.0f, 0, "title", 0, "right");
    D3DTPrint3DAdjustWindowSize(number, 0);
    D3DTPrint3DSetWindowFlags(number, P3DW_AUTO_SIZE);
    D3DTPrint3DSetWindow(number, 0, 0, 1.0f, 1, 1, 1, 1);
  }
  EXPECT_EQ(Window(window).text, nullptr);
  // Only the in-use bit is checked, because setting flags on an unused entry does store them and
  // may leave the auto-size bit behind.
  EXPECT_EQ(Window(window).flags & PRINT3D_IN_USE, 0u);
}

TEST_F(Print3DWindows, EmptyRowAndWindowSizesAreRaisedToOne) {
  DWORD window = D3DTPrint3DCreateWindow(0, 0);
  ASSERT_NE(window, 0u);
  EXPECT_EQ(Window(window).rowStride, 2u);
  EXPECT_EQ(Window(window).rows, 1u);
  // One row of one character formats at most (1 + 1) x (2 + 1) - 1 = 5 of them.
  D3DTPrint3DWindowOutput(window, "abc\ndef");
  // Five characters of the text remain, "abc" with the newline and "d". Each later character
  // pushes the earlier one off the single row; uncut text would have ended in "f".
  EXPECT_EQ(Row(window, 0), "d");
}

TEST_F(Print3DWindows, AbsurdSizesFailAsOutOfMemory) {
  // In 32 bits 0xFFFFFFFF + 1 wraps to 0, so a size worked out that way would look small and the
  // allocation could succeed. The request has to fail instead, leaving the entry unused and the
  // counter at 1.
  EXPECT_EQ(D3DTPrint3DCreateWindow(0xFFFFFFFFu, 0xFFFFFFFFu), 0u);
  EXPECT_TRUE(DebugSaid("\nD3DTPrint3DCreateWindow : No memory enough for Text Buffer.\n"));
  EXPECT_EQ(Window(1).flags, 0u);
  EXPECT_EQ(print3dWindowCounter, 1u);
}

TEST_F(Print3DWindows, SizeFittingCountsRowsDownToTheLastWithText) {
  DWORD window = D3DTPrint3DCreateWindow(20, 5);
  D3DTPrint3DSetTitle(window, 0, 1.0f, 0, "AA", 0, "A");
  // The rows are "a", an empty one, "A A" and two more empty ones. Three count: the empty row
  // between texts does, those after the last text do not.
  D3DTPrint3DWindowOutput(window, "a\n\nA A\n\n");
  D3DTPrint3DAdjustWindowSize(window, 2);
  EXPECT_FLOAT_EQ(Window(window).height, 3 * 0.5f * 29.0f + 16.0f);
  EXPECT_FLOAT_EQ(Window(window).width, 20.0f);  // untouched by mode 2

  // Shown titles count: 3 x "A" at size 1 plus 12 is wider than any row.
  D3DTPrint3DAdjustWindowSize(window, 1);
  // About 71.76 for the three letters plus 12 - 2 + 16 gives 97.76.
  EXPECT_NEAR(Window(window).width, 3 * 255.0f * 0.0938f + 12.0f - 2.0f + 16.0f, 1e-3);
  D3DTPrint3DSetWindowFlags(window, P3DW_HIDE_TITLE);
  D3DTPrint3DAdjustWindowSize(window, 1);
  // With the title hidden the widest row decides: two letters and a space of 10 at size 0.5 are
  // about 28.92, so the window is about 42.92 wide.
  EXPECT_NEAR(Window(window).width, 0.5f * (2 * 255.0f * 0.0938f + 10.0f) - 2.0f + 16.0f, 1e-3);

  // With a body size of -1 a row is 12 units high instead of 29 times the size, so three rows give
  // 36 + 16 = 52.
  D3DTPrint3DSetWindow(window, 0, 0, -1.0f, 0, 0, 0, 0);
  D3DTPrint3DAdjustWindowSize(window, 0);
  EXPECT_FLOAT_EQ(Window(window).height, 3 * 12.0f + 16.0f);
}

TEST_F(Print3DWindows, TitledWindowNeedsATitleOrABody) {
  // Failure is -1 here, unlike the 0 of plain creation, and it uses up no window number.
  EXPECT_EQ(D3DTPrint3DCreateTitledWindow(1, 1, 45, nullptr, nullptr), -1);
  EXPECT_EQ(print3dWindowCounter, 1u);
}

TEST_F(Print3DWindows, TitledWindowWithTitleOnly) {
  int window = D3DTPrint3DCreateTitledWindow(1, 1, 45, "VANTREL Motion Blur   ", nullptr);
  ASSERT_EQ(window, 1);
  const Print3DWindow& w = Window(1);
  // With no body to count rows from, the window gets 50 of them; the one-line body in the next
  // test gives 1.
  EXPECT_EQ(w.rows, 50u);
  EXPECT_EQ(w.flags, PRINT3D_IN_USE | PRINT3D_TITLE_SHOWN | PRINT3D_AUTO_SIZE);
  EXPECT_EQ(w.windowColour, 0xE02030FFu);
  EXPECT_EQ(w.textColour, 0xFFFFFFFFu);
  EXPECT_EQ(w.titleBarColour, 0xE02020B0u);
  EXPECT_EQ(w.leftTitleColour, 0xFFFFFF30u);
  EXPECT_EQ(w.rightTitleColour, 0xFFFFFF30u);
  EXPECT_EQ(w.titleSize, 0.6f);
  EXPECT_STREQ(w.leftTitle, "VANTREL Motion Blur   ");
  EXPECT_STREQ(w.rightTitle, "\x01\x02\x03\x04");
  EXPECT_FLOAT_EQ(w.x, 6.4f);
  EXPECT_FLOAT_EQ(w.y, 4.8f);
  // Fitted to the title and the four key icons.
  float titles = D3DTPrint3DTextWidth(0.6f, "VANTREL Motion Blur   ") + D3DTPrint3DTextWidth(0.6f, "\x01\x02\x03\x04");
  EXPECT_FLOAT_EQ(w.width, titles + 12.0f - 2.0f + 16.0f);
  // The hidden, empty body still counts as one row, and the title adds nothing to the height.
  EXPECT_FLOAT_EQ(w.height, 0.5f * 29.0f + 16.0f);
}

TEST_F(Print3DWindows, TitledWindowWithBodyOnlyTakesItLiterally) {
  // Read as a format, this body would make "%s" fetch an argument that was not passed.
  int window = D3DTPrint3DCreateTitledWindow(10, 20, 30, nullptr, "100% %s done");
  ASSERT_EQ(window, 1);
  const Print3DWindow& w = Window(1);
  EXPECT_EQ(w.rows, 1u);
  EXPECT_EQ(w.flags, PRINT3D_IN_USE | PRINT3D_BODY_SHOWN | PRINT3D_AUTO_SIZE);
  // Without a title the body takes the colours that a titled window uses for its title bar and
  // title text.
  EXPECT_EQ(w.windowColour, 0xE02020B0u);
  EXPECT_EQ(w.textColour, 0xFFFFFF30u);
  EXPECT_EQ(Row(1, 0), "100% %s done");
  EXPECT_FLOAT_EQ(w.width, D3DTPrint3DTextWidth(0.5f, "100% %s done") - 2.0f + 16.0f);
}

TEST_F(Print3DWindows, TitledWindowWithBoth) {
  int window = D3DTPrint3DCreateTitledWindow(1, 1, 45, "VANTREL Motion Blur  (1 of 3)",
                                             "This motion-blur effect has been created by rendering "
                                             "recursively to a texture.\n\n");
  ASSERT_EQ(window, 1);
  EXPECT_EQ(Window(1).flags, PRINT3D_IN_USE | PRINT3D_BODY_SHOWN | PRINT3D_TITLE_SHOWN | PRINT3D_AUTO_SIZE);
  // The third argument, 45, is the row length: the first row has 43 characters, and " rendering"
  // would make it 53.
  EXPECT_EQ(Row(1, 0), "This motion-blur effect has been created by");
  EXPECT_EQ(Row(1, 1), "rendering recursively to a texture.");
  EXPECT_EQ(Row(1, 2), "");
  // The newlines at the end of the body leave row 2 empty, and the fitted height does not count
  // it.
  EXPECT_FLOAT_EQ(Window(1).height, 2 * 0.5f * 29.0f + 16.0f);
}

}  // namespace
