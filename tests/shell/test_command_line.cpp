// The shell's command line: the application's copy without the shell's options,
// the options' effect on ShellState and ProgramFlags, and the buffer limits.
#include <string>

#include "test_app.h"

namespace {

// Runs the two readers of a command line directly, without starting the shell:
// D3DFEStripShellOptions, which writes the application's copy into a caller's buffer, and
// D3DFEParseCommandLine, which writes into the global shell state. The fixture puts that state at
// its defaults before each test, and strip() and parse() hand the functions buffers they may write
// to. Within a test nothing is reset between calls unless the test does it, so a later parse()
// works on what the earlier one left. Warnings are checked through the debug output that the
// headless machine collects.
class CommandLineTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    D3DFESetDefaults();
    shell.driverIndex = 0;
  }

  // The buffer is filled with 'x' first, so that no stray zero byte can stand in for a terminator
  // the function did not write.
  static std::string strip(const char* commandLine) {
    char arguments[D3DFE_APP_ARGUMENTS_SIZE];
    std::memset(arguments, 'x', sizeof(arguments));
    D3DFEStripShellOptions(commandLine, arguments);
    return arguments;
  }

  // The parser takes a writable char pointer, so it gets a copy of its own and never the string
  // literal.
  static void parse(const char* commandLine) {
    std::string copy = commandLine;
    D3DFEParseCommandLine(copy.data());
  }

  // Driver 0 with these modes, in this order.
  static void giveModes(std::initializer_list<DisplayModeRecord> list) {
    shell.driverCount = 1;
    modeCount[0] = 0;
    // The table is indexed by mode first and driver second. modeCount[0] serves as the write
    // position and ends as the count, so a mode's place in the list is the modeIndex a test
    // expects. There is no bounds check: the list has to fit the table.
    for (const DisplayModeRecord& mode : list) modes[modeCount[0]++][0] = mode;
  }
};

struct StripCase {
  const char* commandLine;
  const char* arguments;
};

TEST_F(CommandLineTest, ApplicationCopyIsUpperCasedWithoutShellOptions) {
  const StripCase cases[] = {
      {"", ""},
      {"-FULLSCREEN", ""},
      {"word -FULLSCREEN other", "WORD OTHER"},
      {"word -fullscreen", "WORD "},  // the space before an option at the end stays
      {"-width=800 -height=600 -mine", "-MINE"},
      {"-AUTOKILL -AUTOKILL_TIME=30 -CAPTURE=5 -SETTING=3 -BPP=16 a", "A"},
      {"-SECONDARY -NOMEMORYCHECK -RGBDEVICE -REFDEVICE z", "Z"},
      {"-BUFFER=2 -DEPTH=24 -STENCIL=8 -x", "-BUFFER=2 -DEPTH=24 -STENCIL=8 -X"},
      {"FULLSCREEN -a", "FULLSCREEN -A"},  // without its hyphen it is not found
      {"-CAPTURE_DIR=\"c:\\my dir\\\" -x", "-X"},
      {"-capture_dir=shots -x", "-X"},
      {"-XWIDTH=800 y", "-XWIDTH=800 Y"},  // formed as "-WIDTH==800": not in the copy
      {"\"-CAPTURE_DIR=/a b-c/\" -x", "-X"},
      {"a \"-CAPTURE_DIR=\\\"/my-dir/\\\"\" b", "A B"},
      {"a \"-CAPTURE_DIR=\"/my dir/\"\" b", "A B"},
  };
  for (const StripCase& c : cases) EXPECT_EQ(strip(c.commandLine), c.arguments) << c.commandLine;
}

// Removing "-X" from "A -X B -X C" also takes the space after it, giving "A B -X C". Text that is
// not found changes nothing. "C" ends the string, so no further character goes with it and the
// space before it stays.
TEST_F(CommandLineTest, RemoveTextTakesTheFirstOccurrenceAndOneCharacter) {
  char text[64] = "A -X B -X C";
  D3DFERemoveText(text, "-X");
  EXPECT_STREQ(text, "A B -X C");
  D3DFERemoveText(text, "-Y");
  EXPECT_STREQ(text, "A B -X C");
  D3DFERemoveText(text, "C");
  EXPECT_STREQ(text, "A B -X ");
}

// A null line is not the same as an empty one: parse("") sets windowSizeGiven to 1, while null
// leaves it at 0.
TEST_F(CommandLineTest, NullArgumentsDoNothing) {
  D3DFEStripShellOptions("-FULLSCREEN", nullptr);
  D3DFEParseCommandLine(nullptr);
  EXPECT_EQ(shell.windowSizeGiven, 0);
  EXPECT_EQ(shell.programFlags, 0u);
}

TEST_F(CommandLineTest, SwitchesSetTheirFlags) {
  // The first word has no hyphen and is still obeyed, although strip() leaves a hyphenless
  // FULLSCREEN in the application's copy.
  parse("autokill -secondary -nomemorycheck -FullScreen");
  EXPECT_EQ(shell.autoKill, 1);
  // 20 frames is what a plain AUTOKILL leaves; AUTOKILL_TIME= replaces it.
  EXPECT_EQ(shell.autoKillFrames, 20u);
  EXPECT_EQ(shell.programFlags, D3DFE_PF_SECONDARY | D3DFE_PF_NO_MEMORY_CHECK | D3DFE_PF_FULLSCREEN);
}

// The two orders are not symmetrical: REFDEVICE given last ends with both flags set, RGBDEVICE
// given last ends with its own flag alone.
TEST_F(CommandLineTest, LaterDeviceOptionDecides) {
  parse("-RGBDEVICE -REFDEVICE");
  EXPECT_EQ(shell.programFlags, D3DFE_PF_RGBDEVICE | D3DFE_PF_REFDEVICE);
  shell.programFlags = 0;
  parse("-REFDEVICE -RGBDEVICE");
  EXPECT_EQ(shell.programFlags, D3DFE_PF_RGBDEVICE);
}

TEST_F(CommandLineTest, BufferOptionReplacesTheApplicationsBufferingChoice) {
  // Contradictory buffering flags are set together with one unrelated flag, to show that the
  // option clears the former and keeps D3DFE_PF_ZBUFFER.
  shell.programFlags = D3DFE_PF_TRIPLEBUFFER | D3DFE_PF_FORCE_SINGLEBUFFER | D3DFE_PF_NO_TRIPLEBUFFER | D3DFE_PF_ZBUFFER;
  parse("-BUFFER=4");
  // A value of 4 ends as double buffering, yet the triple-buffer flag is still set; only the 1
  // below clears it.
  EXPECT_EQ(shell.buffering, 2u);
  EXPECT_EQ(shell.programFlags & D3DFE_PF_TRIPLEBUFFER, D3DFE_PF_TRIPLEBUFFER);
  parse("-BUFFER=1");
  EXPECT_EQ(shell.buffering, 1u);
  EXPECT_EQ(shell.programFlags, D3DFE_PF_ZBUFFER);
}

TEST_F(CommandLineTest, DepthOptionsTakeOnlyTheirValues) {
  // 20 and 3 are not accepted values, so both requests stay at 0 instead of being rounded to a
  // neighbour.
  parse("-DEPTH=20 -STENCIL=3");
  EXPECT_EQ(shell.requestedZDepth, 0u);
  EXPECT_EQ(shell.requestedStencilDepth, 0u);
  parse("-depth=24 -stencil=8");
  EXPECT_EQ(shell.requestedZDepth, 24u);
  EXPECT_EQ(shell.requestedStencilDepth, 8u);
}

TEST_F(CommandLineTest, NumbersStopAtTheFirstNonDigit) {
  parse("-CAPTURE=5x -SETTING=3 -AUTOKILL_TIME=100 -XWIDTH=800 -BPP=abc");
  EXPECT_EQ(shell.captureFrame, 5);
  EXPECT_EQ(shell.setting, 3);
  // AUTOKILL_TIME= turns auto-kill on by itself; the line has no separate -AUTOKILL.
  EXPECT_EQ(shell.autoKill, 1);
  EXPECT_EQ(shell.autoKillFrames, 100u);
  EXPECT_EQ(shell.optionWidth, 0u);  // a letter in front: recognised, but no number
  EXPECT_EQ(shell.optionDepth, 0u);
  parse("-BPP=32");
  EXPECT_EQ(shell.optionDepth, 32u);
  parse("-BPP=15");
  // The 32 from the previous line does not survive an unaccepted 15.
  EXPECT_EQ(shell.optionDepth, 0u);
}

TEST_F(CommandLineTest, HugeNumbersStopAtTheLargestSignedValue) {
  parse("-CAPTURE=99999999999999999999");
  EXPECT_EQ(shell.captureFrame, 2147483647);
}

TEST_F(CommandLineTest, WindowModeTakesTheSizeUnboundedAndAlwaysReplacesTheWindow) {
  parse("");
  EXPECT_EQ(shell.windowSizeGiven, 1);
  EXPECT_EQ(shell.windowWidth, 640u);
  parse("-width=5000 -height=600");
  EXPECT_EQ(shell.windowWidth, 5000u);
  EXPECT_EQ(shell.windowHeight, 600u);
}

// No surface is wider or taller than 16384: a larger size is cut to that before
// the window is sized from it (2147483647 plus a frame overflows an int).
TEST_F(CommandLineTest, AbsurdSizesAreCutToTheLargestSurface) {
  parse("-WIDTH=2147483647 -HEIGHT=99999999999");
  EXPECT_EQ(shell.windowWidth, 16384u);
  EXPECT_EQ(shell.windowHeight, 16384u);
  // The warning quotes the number as read, so the typed 99999999999 appears as 2147483647, already
  // stopped at the largest int, in the HEIGHT line.
  EXPECT_TRUE(logged("Tarvex *WARNING* : WIDTH=2147483647 is larger than the largest surface: 16384 used.\n"));
  EXPECT_TRUE(logged("Tarvex *WARNING* : HEIGHT=2147483647 is larger than the largest surface: 16384 used.\n"));
  // The limit itself passes without a warning; one more is cut.
  parse("-WIDTH=16384 -HEIGHT=16385");
  EXPECT_EQ(shell.windowWidth, 16384u);
  EXPECT_EQ(shell.windowHeight, 16384u);
  EXPECT_FALSE(logged("WIDTH=16384 is larger"));
}

TEST_F(CommandLineTest, FullScreenSizePicksAMode) {
  giveModes({{800, 600, 32, 0}, {800, 600, 16, 0}, {640, 480, 16, 0}});
  // Starts on the 640 x 480 mode so that a successful search has to move the index. Without -BPP
  // the 16-bit mode at index 1 is taken, although a 32-bit one of the same size comes first.
  shell.modeIndex = 2;
  parse("-fullscreen -width=800 -height=600");
  EXPECT_EQ(shell.modeIndex, 1);
  EXPECT_EQ(shell.windowSizeGiven, 0);
  parse("-fullscreen -width=800 -height=600 -bpp=32");
  EXPECT_EQ(shell.modeIndex, 0);

  // Only the settings start again. The mode table is not refilled, so the searches below still
  // rely on the three modes given above.
  D3DFESetDefaults();
  shell.driverIndex = 0;
  shell.driverCount = 1;
  shell.modeIndex = 0;
  parse("-FULLSCREEN -WIDTH=640 -HEIGHT=480 -BPP=15");  // looks for 640 x 480 x 16
  EXPECT_EQ(shell.modeIndex, 2);
  // A size without a matching mode leaves the index where the previous search put it.
  parse("-FULLSCREEN -WIDTH=1280 -HEIGHT=1024");  // no such mode
  EXPECT_EQ(shell.modeIndex, 2);
}

struct DirectoryCase {
  const char* commandLine;
  const char* directory;
};

TEST_F(CommandLineTest, CaptureDirectoryKeepsItsCaseAndGetsOneSeparator) {
  const DirectoryCase cases[] = {
      {"-CAPTURE_DIR=shots", "shots/"},
      {"-capture_dir=Shots/ -x", "Shots/"},
      {"-CAPTURE_DIR=C:\\Shots\\", "C:\\Shots\\"},
      {"-CAPTURE_DIR=\"my shots/with-hyphen\" -AUTOKILL", "my shots/with-hyphen/"},
      {"-CAPTURE_DIR=\"unclosed dir", "unclosed dir/"},
      // As the program's entry quotes an argument holding spaces or quotes.
      {"\"-CAPTURE_DIR=/shots/my dir-2/\" -AUTOKILL", "/shots/my dir-2/"},
      {"\"-CAPTURE_DIR=\\\"/shots/my-dir\\\"\"", "/shots/my-dir/"},
      {"\"-CAPTURE_DIR=\"/shots/my dir-3\"\" -x", "/shots/my dir-3/"},
  };
  for (const DirectoryCase& c : cases) {
    // A refused value leaves the old directory in place, so without this a case could pass on the
    // result of the one before.
    shell.captureDirectory[0] = '\0';
    parse(c.commandLine);
    EXPECT_STREQ(shell.captureDirectory, c.directory) << c.commandLine;
  }
  EXPECT_EQ(shell.autoKill, 1);  // tokens resume after the closing quote
}

TEST_F(CommandLineTest, OverlongValuesAreRefusedWithAWarning) {
  // 254 characters and the added separator make 255, the longest directory accepted. One character
  // more is refused whole, not cut, and the earlier directory stays.
  std::string dir254(254, 'd');
  parse(("-CAPTURE_DIR=" + dir254).c_str());
  EXPECT_EQ(std::string(shell.captureDirectory), dir254 + "/");

  parse(("-CAPTURE_DIR=" + std::string(255, 'e')).c_str());
  EXPECT_EQ(std::string(shell.captureDirectory), dir254 + "/");
  EXPECT_TRUE(logged("Capture directory longer than 254 characters"));

  parse("-CAPTURE_DIR=");
  EXPECT_EQ(std::string(shell.captureDirectory), dir254 + "/");
  EXPECT_TRUE(logged("CAPTURE_DIR= without a directory"));

  // The limit is on the length of the text, not on the number: 31 digits are read and stop at the
  // largest int, 32 are refused and leave the -1 set just before.
  parse(("-SETTING=" + std::string(31, '7')).c_str());
  EXPECT_EQ(shell.setting, 2147483647);
  shell.setting = -1;
  parse(("-SETTING=" + std::string(32, '7')).c_str());
  EXPECT_EQ(shell.setting, -1);
  EXPECT_TRUE(logged("Value of option SETTING= is longer than 31 characters"));
}

TEST_F(CommandLineTest, OnlyTokensEndingWithinTheFirst299CharactersAreRead) {
  // "-CAPTURE=7 " then padding so that "-SETTING=12345" straddles character 299.
  std::string line = "-CAPTURE=7 -" + std::string(280, 'p') + " -SETTING=12345 -AUTOKILL";
  // The text before it takes 11 + 1 + 280 + 1 characters, so "-SETTING=12345" starts at 293 and
  // ends after 299. These two checks guard that layout if the padding is changed.
  ASSERT_LT(line.find("-SETTING"), 299u);
  ASSERT_GT(line.find("-SETTING") + 14, 299u);
  parse(line.c_str());
  EXPECT_EQ(shell.captureFrame, 7);
  // The straddling option is dropped whole; a part of its digits is never taken as its value.
  EXPECT_EQ(shell.setting, -1);
  EXPECT_EQ(shell.autoKill, 0);
  EXPECT_TRUE(logged("Command line longer than 299 characters"));

  std::string arguments = strip(line.c_str());
  EXPECT_EQ(arguments, "-" + std::string(280, 'P'));
}

// Arbitrary lines of option fragments, quotes, hyphens and digits never overrun a
// buffer (the sanitizer build checks the reads), and every text stays terminated
// within its field.
TEST_F(CommandLineTest, ArbitraryLinesStayWithinTheBuffers) {
  static const char* const pieces[] = {"-", " ", "\"", "\\", "=", "CAPTURE_DIR=", "capture_dir=\"", "WIDTH=",
                                       "AUTOKILL", "SETTING=", "BPP=", "9999999999", "7", "a", "\"-CAPTURE_DIR="};
  // A fixed seed gives the same lines on every run, so a failure can be repeated.
  uint32_t seed = 12345;
  for (int round = 0; round < 2000; ++round) {
    std::string line;
    size_t target = seed % 700;
    while (line.size() < target) {
      seed = seed * 1103515245u + 12345u;
      // The index comes from the upper bits because the low bits of such a generator repeat after
      // a short period.
      line += pieces[(seed >> 16) % (sizeof(pieces) / sizeof(pieces[0]))];
    }
    D3DFESetDefaults();
    shell.driverIndex = 0;
    std::string arguments = strip(line.c_str());
    ASSERT_LE(arguments.size(), 299u) << line;
    parse(line.c_str());
    ASSERT_LT(strnlen(shell.captureDirectory, sizeof(shell.captureDirectory)), sizeof(shell.captureDirectory));
    // Also steps the generator when target is 0. The inner loop does not run then, and without
    // this step every later round would repeat the same empty line.
    seed = seed * 1103515245u + 12345u;
  }
}

}  // namespace
