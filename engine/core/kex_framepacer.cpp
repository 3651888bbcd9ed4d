/*
 * Sleeps the frame loop until the due time that Advance computes on a grid of fixed periods.
 */
#include "engine/core/kex_framepacer.h"

#include <thread>

void KEXFramePacer::WaitForNextFrame(double periodSeconds) {
  if (periodSeconds <= 0.0) {
    Reset();
    return;
  }
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(periodSeconds));
  std::this_thread::sleep_until(Advance(Clock::now(), period));
}

KEXFramePacer::Clock::time_point KEXFramePacer::Advance(Clock::time_point now, Clock::duration period) {
  // Example with a 20 ms period and due at 100: now 110 gives 120; now 125 is more than a period
  // late and gives 145.
  if (due_ == Clock::time_point{} || now - due_ > period) {
    due_ = now + period;
  } else {
    due_ += period;
  }
  return due_;
}
