// Setting a whole-program run up from the environment; bad settings are refused
// with a message before the program starts.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/trace.h"
#include "win32/program_start.h"
#include "win32_fixture.h"

namespace {

namespace pt = platform::testing;

// Runs startProgram under chosen environment variables and checks the machine, the trace areas or
// the error text that results. The variables belong to the whole process, so SetUp and TearDown
// both clear them, and tests that loop over a table call SetUp again for each row. A start that
// succeeds is paired with endProgram, while a refused one leaves only its message to check. The
// command line tests at the end need none of this state and use no fixture.
class ProgramStart : public ::testing::Test {
 protected:
  // Must stay repeatable, since the table loops call it by hand between rows. It does not touch
  // the script file, which has to outlive the loop.
  void SetUp() override {
    for (const char* name : {"VANTREL_MACHINE", "VANTREL_KEYS", "VANTREL_BACKEND", "VANTREL_TRACE"}) unsetenv(name);
    pt::setDebugEcho(false);
  }
  // Also puts back the machine and the trace mask, which a started program may have changed.
  void TearDown() override {
    for (const char* name : {"VANTREL_MACHINE", "VANTREL_KEYS", "VANTREL_BACKEND", "VANTREL_TRACE"}) unsetenv(name);
    pt::reset();
    platform::trace::set(0);
  }
  // Writes the text to a temporary file and returns its name. The process id keeps test processes
  // running side by side apart, but a second call in one process overwrites the first file. The
  // stream is a temporary, so the file is closed before the name is returned.
  std::string scriptFile(const std::string& text) {
    path = std::filesystem::temp_directory_path() / ("vantrel_keys_" + std::to_string(::getpid()) + ".txt");
    std::ofstream(path) << text;
    return path.string();
  }
  std::filesystem::path path;
};

TEST_F(ProgramStart, PresetPicksTheMachine) {
  setenv("VANTREL_MACHINE", "small-screen", 1);
  setenv("VANTREL_BACKEND", "headless", 1);
  std::string error;
  ASSERT_TRUE(platform::entry::startProgram(error)) << error;
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  EXPECT_EQ(platform::currentMachine().screenHeight, 600u);
  platform::entry::endProgram();
}

TEST_F(ProgramStart, BadSettingsAreRefusedWithAClearMessage) {
  // The fragment is searched for anywhere in the message, so the wording around it may change.
  // Among the rows, a trailing comma counts as an empty, unknown name, and a value of 80
  // characters is shown as its first 64 followed by dots.
  struct Case {
    const char* variable;
    std::string value;
    std::string fragment;
  } cases[] = {
      {"VANTREL_MACHINE", "no-such-machine", "VANTREL_MACHINE: unknown machine preset \"no-such-machine\""},
      {"VANTREL_BACKEND", "opengl", "VANTREL_BACKEND=\"opengl\" is not a backend"},
      {"VANTREL_TRACE", "d3d,opengl", "VANTREL_TRACE=\"d3d,opengl\" is not a list of ddraw, d3d, win32, backend"},
      {"VANTREL_TRACE", "d3d,", "VANTREL_TRACE=\"d3d,\" is not a list"},
      {"VANTREL_TRACE", std::string(80, 'x'), "VANTREL_TRACE=\"" + std::string(64, 'x') + "\"..."},
      {"VANTREL_KEYS", "/nonexistent/keys", "VANTREL_KEYS: /nonexistent/keys: cannot open"},
      {"VANTREL_KEYS", scriptFile("1 press F5\n2 press FOO\n"), "line 2: unknown key \"FOO\""},
  };
  for (const Case& c : cases) {
    SetUp();
    setenv(c.variable, c.value.c_str(), 1);
    std::string error;
    EXPECT_FALSE(platform::entry::startProgram(error)) << c.variable;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
  // The script was written while the table was being built, so it is removed only after the last
  // row has run.
  std::filesystem::remove(path);
}

TEST_F(ProgramStart, TraceNamesAnySubsetOfTheLayers) {
  namespace trace = platform::trace;
  struct Case {
    const char* value;
    unsigned areas;
  } cases[] = {
      {"d3d", trace::Direct3D},
      {"ddraw,win32", trace::DirectDraw | trace::Win32},
      {"backend", trace::Backend},
      {"all", trace::DirectDraw | trace::Direct3D | trace::Win32 | trace::Backend},
  };
  for (const Case& c : cases) {
    SetUp();
    setenv("VANTREL_TRACE", c.value, 1);
    setenv("VANTREL_BACKEND", "headless", 1);
    std::string error;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(platform::entry::startProgram(error)) << error;
    std::string said = ::testing::internal::GetCapturedStderr();
    // Checks the areas not asked for as well: in the second row Direct3D, which the first row had
    // switched on, must be off again.
    for (trace::Area area : {trace::DirectDraw, trace::Direct3D, trace::Win32, trace::Backend})
      EXPECT_EQ(trace::on(area), (c.areas & area) != 0) << c.value << " area " << area;
    // A traced backend says which one it is.
    EXPECT_EQ(said.find("trace backend: using the headless backend") != std::string::npos,
              (c.areas & trace::Backend) != 0)
        << said;
    platform::entry::endProgram();
  }
}

// A value from the environment is shown cut and escaped: a long one does not flood
// the terminal, and escape sequences inside it do not reach it.
TEST_F(ProgramStart, UnknownValuesAreShownCutAndEscaped) {
  // The value opens with an escape byte, a quote and a backslash, so these fall inside the part
  // that is shown. The hex escape ends at the bracket only because that is not a hex digit.
  const std::string value = "\x1b[31m\"red\\" + std::string(100000, 'x');
  for (const char* variable : {"VANTREL_MACHINE", "VANTREL_BACKEND"}) {
    SetUp();
    setenv(variable, value.c_str(), 1);
    std::string error;
    EXPECT_FALSE(platform::entry::startProgram(error)) << variable;
    // The escape byte must appear as the four characters \x1b, the quote with a backslash before
    // it and the backslash doubled.
    EXPECT_NE(error.find("\"\\x1b[31m\\\"red\\\\xxx"), std::string::npos) << error.substr(0, 200);
    EXPECT_NE(error.find("x\"..."), std::string::npos) << variable;
    EXPECT_EQ(error.find('\x1b'), std::string::npos) << variable;
    EXPECT_LT(error.size(), 400u) << variable;
  }
}

}  // namespace

namespace {

// The program name is dropped and the rest joined by single spaces. An argument that is empty or
// holds a space or tab is put in quotes; a backslash before the closing quote is kept single.
TEST(CommandLine, ArgumentsAreJoinedAndQuotedWhereTheyHoldSpaces) {
  struct Case {
    std::vector<const char*> argv;
    std::string line;
  } cases[] = {
      {{"vantrel"}, ""},
      {{"vantrel", "AUTOKILL"}, "AUTOKILL"},
      {{"vantrel", "AUTOKILL", "CAPTURE=5"}, "AUTOKILL CAPTURE=5"},
      {{"vantrel", "CAPTURE_DIR=my caps\\", "WIDTH=320"}, "\"CAPTURE_DIR=my caps\\\" WIDTH=320"},
      {{"vantrel", "", "x"}, "\"\" x"},
      {{"vantrel", "a\tb"}, "\"a\tb\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::entry::commandLine(static_cast<int>(c.argv.size()), c.argv.data()), c.line);
}

}  // namespace
