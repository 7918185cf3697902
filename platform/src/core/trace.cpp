// The traced areas and the trace's output.
#include "core/trace.h"

#include "core/printable.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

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

// A call not finished yet; `opened` once its opening line is written.
struct OpenCall {
  Area area;
  const char* name;
  std::string args;
  bool opened;
};

// The calls in progress, outermost first. Traced calls come from the program's
// one thread.
std::vector<OpenCall>& openCalls() {
  static std::vector<OpenCall> calls;
  return calls;
}

void write(Area area, std::size_t depth, const std::string& text) {
  std::fprintf(stderr, "trace %s: %*s%s\n", areaName(area), static_cast<int>(2 * depth), "", text.c_str());
}

// Something is written inside the first `count` open calls: each says first that
// it began.
void openEnclosingCalls(std::size_t count) {
  auto& calls = openCalls();
  for (std::size_t depth = 0; depth < count && depth < calls.size(); ++depth) {
    OpenCall& call = calls[depth];
    if (call.opened) continue;
    write(call.area, depth, std::string(call.name) + "(" + call.args + ") ...");
    call.opened = true;
  }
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

void line(Area area, const std::string& text) {
  openEnclosingCalls(openCalls().size());
  write(area, openCalls().size(), text);
}

Call::Call(Area area, const char* name, std::string args) : depth_(openCalls().size()) {
  openCalls().push_back({area, name, std::move(args), false});
}

Call::~Call() {
  if (!finished_ && openCalls().size() > depth_) openCalls().resize(depth_);
}

void Call::finish(const std::string& result) {
  auto& calls = openCalls();
  finished_ = true;
  if (calls.size() <= depth_) return;
  // A call still open inside this one ended without a result: it is dropped.
  calls.resize(depth_ + 1);
  openEnclosingCalls(depth_);
  OpenCall& call = calls.back();
  if (call.opened)
    write(call.area, depth_, std::string("... ") + call.name + " -> " + result);
  else
    write(call.area, depth_, std::string(call.name) + "(" + call.args + ") -> " + result);
  calls.pop_back();
}

}  // namespace platform::trace
