#include "engine/core/kex_framepacer.h"

#include <thread>

void KEXFramePacer::WaitForNextFrame(double periodSeconds) {
  if (periodSeconds <= 0.0) {
    Reset();
    return;
  }
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(periodSeconds));
  const Clock::time_point now = Clock::now();
  if (due_ == Clock::time_point{} || now - due_ > period) {
    due_ = now + period;
  } else {
    due_ += period;
  }
  std::this_thread::sleep_until(due_);
}
