// Pacing at the display's refresh. Where the renderer's own vsync really waits
// (a GPU swap chain), a vertical-blank wait becomes "the next present waits for the
// blank", which is where the picture changes anyway. Where it does not wait (a
// virtual display, the software renderer), the wait sleeps to the next tick of a
// clock that runs at the refresh rate, so frames are still paced.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform::sdl {

class VerticalBlank {
 public:
  using Clock = std::chrono::steady_clock;

  void setRefreshRate(uint32_t hertz);
  // Whether the renderer's vsync may be trusted to wait; it is trusted until
  // presents show that it does not.
  void setSwapWaits(bool waits) { swapWaits_ = waits; }
  bool swapWaits() const { return swapWaits_; }

  // A vertical-blank wait: true when the next present is to wait for it (the caller
  // turns vsync on for that present); false after sleeping here.
  bool wait();
  // Called after each present with whether it was asked to wait; notices a swap that
  // never waits and stops trusting it.
  void presented(bool waited);
  // Whether the present about to happen was asked to wait; clears the request.
  bool takePresentRequest();

  // The next tick of the refresh clock after `now` (exposed for tests).
  Clock::time_point nextTick(Clock::time_point now) const;

 private:
  Clock::duration period_ = std::chrono::microseconds(16667);
  Clock::time_point origin_ = Clock::now();
  Clock::time_point lastPresent_{};
  bool swapWaits_ = false;
  bool presentWaits_ = false;
  int quickSwaps_ = 0;
};

}  // namespace platform::sdl
