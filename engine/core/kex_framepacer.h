#pragma once
// Frame pacing: the frame loop waits here until the next frame is due, sleeping rather than spinning.
#include <chrono>

class KEXFramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // Sleeps until one period has passed since the previous frame was due; a period of 0 (or less)
  // does not wait. Frames are due on a fixed grid, so that a late wake-up does not delay the next
  // frame; a loop that fell behind by more than a period starts a new grid instead of catching up.
  void WaitForNextFrame(double periodSeconds);
  // The grid alone: moves to the next due time for a frame that ends at `now` and returns it.
  Clock::time_point Advance(Clock::time_point now, Clock::duration period);
  // Forgets the grid; the next wait starts a new one.
  void Reset() { due_ = Clock::time_point{}; }

 private:
  Clock::time_point due_{};
};
