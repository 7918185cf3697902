// Setting a whole-program run up from the environment; bad settings are refused
// with a message before the program starts.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "entry/program_start.h"
#include "win32_fixture.h"

namespace {

namespace pt = platform::testing;

class ProgramStart : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"VANTREL_MACHINE", "VANTREL_KEYS", "VANTREL_BACKEND"}) unsetenv(name);
    pt::setDebugEcho(false);
  }
  void TearDown() override {
    for (const char* name : {"VANTREL_MACHINE", "VANTREL_KEYS", "VANTREL_BACKEND"}) unsetenv(name);
    pt::reset();
  }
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
  struct Case {
    const char* variable;
    std::string value;
    const char* fragment;
  } cases[] = {
      {"VANTREL_MACHINE", "no-such-machine", "VANTREL_MACHINE: unknown machine preset \"no-such-machine\""},
      {"VANTREL_BACKEND", "opengl", "VANTREL_BACKEND=\"opengl\" is not a backend"},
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
  std::filesystem::remove(path);
}

// A value from the environment is shown cut and escaped: a long one does not flood
// the terminal, and escape sequences inside it do not reach it.
TEST_F(ProgramStart, UnknownValuesAreShownCutAndEscaped) {
  const std::string value = "\x1b[31m\"red\\" + std::string(100000, 'x');
  for (const char* variable : {"VANTREL_MACHINE", "VANTREL_BACKEND"}) {
    SetUp();
    setenv(variable, value.c_str(), 1);
    std::string error;
    EXPECT_FALSE(platform::entry::startProgram(error)) << variable;
    EXPECT_NE(error.find("\"\\x1b[31m\\\"red\\\\xxx"), std::string::npos) << error.substr(0, 200);
    EXPECT_NE(error.find("x\"..."), std::string::npos) << variable;
    EXPECT_EQ(error.find('\x1b'), std::string::npos) << variable;
    EXPECT_LT(error.size(), 400u) << variable;
  }
}

}  // namespace

namespace {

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
