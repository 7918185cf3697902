// The program's entry on Linux: set the platform up from the environment, turn argv
// into the one command line Windows would hand over, and run the program's WinMain.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "d3d/raster_switches.h"
#include "platform/win32.h"
#include "win32/program_start.h"

namespace {

constexpr int kBadEnvironment = 2;

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit (ulimit -f) would otherwise kill the program part-way through
  // a capture; ignored, the write fails with EFBIG and the capture cleans up after
  // itself as it does on a full disk.
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  std::string error;
  if (!d3d::rasterSwitchesFromEnvironment(error) || !platform::entry::startProgram(error)) {
    std::fprintf(stderr, "vantrel: %s\n", error.c_str());
    return kBadEnvironment;
  }
  std::string line = platform::entry::commandLine(argc, argv);
  std::vector<char> commandLine(line.begin(), line.end());
  commandLine.push_back('\0');
  int result = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
  platform::entry::endProgram();
  return result;
}
