// VANTREL_TRACE: calls of the chosen layers written to standard error as they are
// made. Unset, nothing is formatted; the check is one load of a global.
#pragma once

#include <cstddef>
#include <string>

namespace platform::trace {

enum Area : unsigned { DirectDraw = 1u << 0, Direct3D = 1u << 1, Win32 = 1u << 2, Backend = 1u << 3 };

namespace detail {
extern unsigned areas;
}

inline bool on(Area area) { return (detail::areas & area) != 0; }
// Some area is traced.
inline bool any() { return detail::areas != 0; }

// Reads VANTREL_TRACE: a comma-separated subset of ddraw, d3d, win32, backend, or
// all. False with a message for the user in `error` for anything else (nothing is
// traced then).
bool fromEnvironment(std::string& error);
// Sets the traced areas directly (tests).
void set(unsigned areas);

// One line "trace <area>: <text>" on standard error, indented under the calls
// still open.
void line(Area area, const std::string& text);

// A traced call that returns a result. Its line, "name(args) -> result", is
// written when it returns. A call that traces something before it returns (a
// DirectX method that presents through the backend, a window procedure that
// sends another message) is written in two parts so that what it did reads
// beneath it:
//
//   trace ddraw: IDirectDrawSurface7::Blt((192,144)-(832,624) <- (0,0)-(640,480) DDBLT_WAIT) ...
//   trace backend:   present()
//   trace backend:   framePresented()
//   trace ddraw: ... IDirectDrawSurface7::Blt -> DD_OK
//
// Made only while its area is traced; calls end innermost first.
class Call {
 public:
  // `name` must outlive the call (a string literal).
  Call(Area area, const char* name, std::string args);
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  // A call left without a result (an exception passing through) is dropped
  // silently, and so are the calls it made that are still open.
  ~Call();
  void finish(const std::string& result);

 private:
  std::size_t depth_;
  bool finished_ = false;
};

// A value from the environment as a message shows it: in double quotes, cut after
// 64 characters, control characters and quotes escaped.
std::string shownValue(const char* value);

}  // namespace platform::trace
