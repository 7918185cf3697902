#include "core/clock.h"

#include <chrono>
#include <thread>

namespace platform::clock {
namespace {

constexpr int64_t kDefaultFrequency = 10'000'000;  // 100 ns ticks

struct ClockState {
  bool manual = false;
  int64_t frequency = kDefaultFrequency;
  int64_t manualTicks = 0;
  // Milliseconds are kept apart from ticks so that a frequency of 0 (no counter)
  // still lets timers and GetTickCount run.
  uint64_t manualMs = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

ClockState& state() {
  static ClockState clockState;
  return clockState;
}

int64_t realNanoseconds() {
  auto elapsed = std::chrono::steady_clock::now() - state().start;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
}

}  // namespace

int64_t counter() {
  ClockState& s = state();
  if (s.frequency == 0) return 0;
  if (s.manual) return s.manualTicks;
  // Scale in two steps so that long runs do not overflow 64 bits.
  int64_t ns = realNanoseconds();
  return (ns / 1'000'000'000) * s.frequency + (ns % 1'000'000'000) * s.frequency / 1'000'000'000;
}

int64_t frequency() { return state().frequency; }

uint64_t milliseconds() {
  ClockState& s = state();
  if (s.manual) return s.manualMs;
  return static_cast<uint64_t>(realNanoseconds() / 1'000'000);
}

void sleep(uint32_t ms) {
  if (state().manual) {
    advanceMilliseconds(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void useRealClock() {
  ClockState& s = state();
  s.manual = false;
  s.frequency = kDefaultFrequency;
  s.start = std::chrono::steady_clock::now();
}

void useManualClock(int64_t startCounter, int64_t ticksPerSecond) {
  ClockState& s = state();
  s.manual = true;
  s.frequency = ticksPerSecond < 0 ? 0 : ticksPerSecond;
  s.manualTicks = startCounter;
  s.manualMs = 0;
}

bool isManual() { return state().manual; }

void setCounter(int64_t ticks) { state().manualTicks = ticks; }

void setFrequency(int64_t ticksPerSecond) { state().frequency = ticksPerSecond < 0 ? 0 : ticksPerSecond; }

void advanceMilliseconds(uint64_t ms) {
  ClockState& s = state();
  if (!s.manual) return;
  s.manualMs += ms;
  // Keep the counter in step with the milliseconds, wrapping like the real one would.
  s.manualTicks = static_cast<int64_t>(static_cast<uint64_t>(s.manualTicks) +
                                       static_cast<uint64_t>(s.frequency) * ms / 1000);
}

}  // namespace platform::clock
