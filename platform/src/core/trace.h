// VANTREL_TRACE: calls of the chosen layers written to standard error as they are
// made. Unset, nothing is formatted; the check is one load of a global.
#pragma once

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

// One line "trace <area>: <text>" on standard error.
void line(Area area, const std::string& text);

// A value from the environment as a message shows it: in double quotes, cut after
// 64 characters, control characters and quotes escaped.
std::string shownValue(const char* value);

}  // namespace platform::trace
