// The program's entry on Linux: set the platform up from the environment, turn argv
// into the one command line Windows would hand over, and run the program's WinMain.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "program_start.h"

namespace {

constexpr int kBadEnvironment = 2;

// Arguments joined by single spaces; one that holds a space or tab (or is empty)
// is quoted, with its quotes and the backslashes before them escaped as Windows
// programs expect.
std::string commandLineFrom(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i] ? argv[i] : "";
    if (i > 1) line += ' ';
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
      line += arg;
      continue;
    }
    line += '"';
    size_t backslashes = 0;
    for (char c : arg) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
      backslashes = 0;
      line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (!platform::entry::startProgram(error)) {
    std::fprintf(stderr, "vantrel: %s\n", error.c_str());
    return kBadEnvironment;
  }
  std::string line = commandLineFrom(argc, argv);
  std::vector<char> commandLine(line.begin(), line.end());
  commandLine.push_back('\0');
  int result = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
  platform::entry::endProgram();
  return result;
}
