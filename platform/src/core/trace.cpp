// The traced areas and the trace's output.
#include "core/trace.h"

#include "core/printable.h"

#include <cstdio>
#include <cstdlib>

namespace platform::trace {
namespace detail {
unsigned areas = 0;
}

namespace {

struct Name {
  const char* text;
  unsigned areas;
};
constexpr Name kNames[] = {
    {"ddraw", DirectDraw}, {"d3d", Direct3D},  {"win32", Win32},
    {"backend", Backend},  {"all", DirectDraw | Direct3D | Win32 | Backend},
};

const char* areaName(Area area) {
  for (const Name& name : kNames)
    if (name.areas == area) return name.text;
  return "?";
}

}  // namespace

std::string shownValue(const char* value) { return printableQuoted(value ? value : ""); }

bool fromEnvironment(std::string& error) {
  detail::areas = 0;
  const char* value = std::getenv("VANTREL_TRACE");
  if (value == nullptr || *value == '\0') return true;
  unsigned areas = 0;
  std::string list = value;
  size_t start = 0;
  while (true) {
    size_t comma = list.find(',', start);
    std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    unsigned found = 0;
    for (const Name& name : kNames)
      if (item == name.text) found = name.areas;
    if (found == 0) {
      error = "VANTREL_TRACE=" + shownValue(value) + " is not a list of ddraw, d3d, win32, backend (or all)";
      return false;
    }
    areas |= found;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  detail::areas = areas;
  return true;
}

void set(unsigned areas) { detail::areas = areas; }

void line(Area area, const std::string& text) { std::fprintf(stderr, "trace %s: %s\n", areaName(area), text.c_str()); }

}  // namespace platform::trace
