// Contract checks: the rules a header states for its callers, checked where they
// can be broken. With VANTREL_CHECKS on (Debug builds and the sanitizer build) a
// broken rule stops the program at once with the file, the line and the rule;
// without it VANTREL_CHECK compiles to nothing (the condition is not evaluated).
//
// Header only and free of other includes of ours, so that every layer, the
// rasterizer at the bottom included, can use it.
#pragma once

#if defined(VANTREL_CHECKS) && VANTREL_CHECKS

#include <cstdio>
#include <cstdlib>

namespace vantrel_check {

[[noreturn]] inline void broken(const char* file, int line, const char* condition, const char* rule) {
  std::fprintf(stderr, "%s:%d: contract broken: %s (%s)\n", file, line, rule, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace vantrel_check

// VANTREL_CHECK(condition, "rule in words"): the rule holds when the condition does.
#define VANTREL_CHECK(condition, rule) \
  ((condition) ? static_cast<void>(0) : ::vantrel_check::broken(__FILE__, __LINE__, #condition, rule))
// True when checks are compiled in: for state a check needs and nothing else does.
#define VANTREL_CHECKS_ACTIVE 1

#else

// The condition stays an unevaluated operand, so it still has to compile and the
// names it uses count as used.
#define VANTREL_CHECK(condition, rule) static_cast<void>(sizeof(!(condition)))
#define VANTREL_CHECKS_ACTIVE 0

#endif
