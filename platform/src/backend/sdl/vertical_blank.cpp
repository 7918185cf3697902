#include "backend/sdl/vertical_blank.h"

#include <thread>

namespace platform::sdl {
namespace {

// This many waited presents in a row, each far quicker than a refresh period, and
// the swap is taken for one that does not wait.
constexpr int kQuickSwapsToDistrust = 30;

}  // namespace

void VerticalBlank::setRefreshRate(uint32_t hertz) {
  if (hertz == 0 || hertz > 1000) hertz = 60;
  period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hertz));
}

VerticalBlank::Clock::time_point VerticalBlank::nextTick(Clock::time_point now) const {
  auto since = now - origin_;
  auto ticks = since / period_ + 1;
  return origin_ + ticks * period_;
}

bool VerticalBlank::wait() {
  if (swapWaits_ && !presentWaits_) {
    presentWaits_ = true;
    return true;
  }
  std::this_thread::sleep_until(nextTick(Clock::now()));
  return false;
}

bool VerticalBlank::takePresentRequest() {
  bool waits = presentWaits_;
  presentWaits_ = false;
  return waits;
}

void VerticalBlank::presented(bool waited) {
  Clock::time_point now = Clock::now();
  if (waited && swapWaits_) {
    bool quick = lastPresent_ != Clock::time_point{} && (now - lastPresent_) < period_ / 2;
    quickSwaps_ = quick ? quickSwaps_ + 1 : 0;
    if (quickSwaps_ >= kQuickSwapsToDistrust) swapWaits_ = false;
  }
  lastPresent_ = now;
}

}  // namespace platform::sdl
