// The forced rasterizer path and instruction set.
#include "d3d/raster_switches.h"

#include <cstdlib>
#include <optional>

#include "core/trace.h"

namespace d3d {
namespace {

// Holds the process-wide override of the rasterizer path and worker count.
// rasterSwitchesFromEnvironment clears and refills it, and rasterChoiceFor reads it, so the
// environment has to be read before choices are made. An empty mode means nothing is forced. The
// instruction set is not kept here but handed to raster::forceVectorLevel.
std::optional<raster::Mode> forcedMode;
int forcedWorkers = 0;

constexpr int kMaxWorkers = 256;

bool parseWorkers(const std::string& text, int& workers) {
  // Three digits at most keep n below 1000, so the sum cannot overflow; 257 to 999 are refused by
  // the range check below.
  if (text.empty() || text.size() > 3) return false;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > kMaxWorkers) return false;
  // Written only on success, so "parallel:0" leaves the count alone and falls through to the error
  // message.
  workers = n;
  return true;
}

bool rasterFromEnvironment(std::string& error) {
  const char* value = std::getenv("VANTREL_RASTER");
  // An empty variable counts as unset.
  if (value == nullptr || *value == '\0') return true;
  std::string text = value;
  if (text == "reference") {
    forcedMode = raster::Mode::Reference;
  } else if (text == "single") {
    forcedMode = raster::Mode::Fast;
  } else if (text == "parallel") {
    forcedMode = raster::Mode::FastParallel;
  } else if (text.starts_with("parallel:") && parseWorkers(text.substr(9), forcedWorkers)) {
    forcedMode = raster::Mode::FastParallel;
  } else {
    error = "VANTREL_RASTER=" + platform::trace::shownValue(value) +
            " is not a path; use reference, single, parallel or parallel:N (N from 1 to " +
            std::to_string(kMaxWorkers) + ")";
    return false;
  }
  return true;
}

bool vectorFromEnvironment(std::string& error) {
  const char* value = std::getenv("VANTREL_VECTOR");
  if (value == nullptr || *value == '\0') return true;
  std::string text = value;
  raster::VectorLevel level;
  if (text == "portable") {
    level = raster::VectorLevel::Portable;
  } else if (text == "sse2") {
    level = raster::VectorLevel::Sse2;
  } else if (text == "avx2") {
    level = raster::VectorLevel::Avx2;
  } else {
    error = "VANTREL_VECTOR=" + platform::trace::shownValue(value) + " is not an instruction set; use portable, sse2 or avx2";
    return false;
  }
  // A known name can still fail here, when the processor lacks the instructions.
  if (!raster::forceVectorLevel(level)) {
    error = "VANTREL_VECTOR=" + text + ": this processor does not have it";
    return false;
  }
  return true;
}

}  // namespace

bool rasterSwitchesFromEnvironment(std::string& error) {
  forcedMode.reset();
  forcedWorkers = 0;
  // The vector variable is not read once the raster one has failed, so the message describes the
  // first problem.
  return rasterFromEnvironment(error) && vectorFromEnvironment(error);
}

RasterChoice rasterChoiceFor(raster::Mode own) {
  if (forcedMode) return {*forcedMode, forcedWorkers};
  return {own, 0};
}

}  // namespace d3d
