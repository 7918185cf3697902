// The machine's one time base: the performance counter, GetTickCount, timers and
// Sleep all read it. Programs run on the real monotonic clock; tests switch it to a
// manual clock that only moves when they move it (Sleep then advances it instead of
// waiting), so timer and frame-rate behaviour is deterministic.
#pragma once

#include <cstdint>

namespace platform::clock {

int64_t counter();     // performance-counter ticks
int64_t frequency();   // ticks per second; 0 means "no high-resolution counter"
uint64_t milliseconds();  // since the clock started
void sleep(uint32_t milliseconds);

void useRealClock();
void useManualClock(int64_t startCounter, int64_t ticksPerSecond);
bool isManual();
void setCounter(int64_t ticks);         // manual clock only
void setFrequency(int64_t ticksPerSecond);  // both; 0 hides the counter
void advanceMilliseconds(uint64_t ms);  // manual clock only

}  // namespace platform::clock
