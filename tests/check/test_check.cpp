// The contract-check macro: a broken rule stops with file, line and rule when
// checks are compiled in, and costs nothing (not even the condition) when not.
#include <gtest/gtest.h>

#include "check/check.h"

namespace {

int evaluations = 0;
bool countedTrue() {
  ++evaluations;
  return true;
}

TEST(Check, HoldingRuleEvaluatesItsConditionOnlyWhenActive) {
  evaluations = 0;
  VANTREL_CHECK(countedTrue(), "counted");
  EXPECT_EQ(evaluations, VANTREL_CHECKS_ACTIVE ? 1 : 0);
}

#if VANTREL_CHECKS_ACTIVE

TEST(CheckDeathTest, BrokenRuleStopsWithFileLineAndRule) {
  int band = 7;
  int bands = 4;
  EXPECT_DEATH(VANTREL_CHECK(band < bands, "band index in range"),
               "test_check\\.cpp:[0-9]+: contract broken: band index in range \\(band < bands\\)");
}

#else

TEST(Check, BrokenRuleIsNotEvenEvaluatedWhenInactive) {
  evaluations = 0;
  VANTREL_CHECK(!countedTrue(), "never evaluated");
  EXPECT_EQ(evaluations, 0);
}

#endif

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build is where broken contracts are meant to be caught.
TEST(Check, SanitizerBuildHasChecksOn) { EXPECT_EQ(VANTREL_CHECKS_ACTIVE, 1); }
#endif

}  // namespace
