/*
 * Both counters read std::chrono's steady clock, so they never go back. The counter ticks in
 * nanoseconds, which is why the frequency is 1000000000 ticks a second.
 */
#include "platform/platform_clock.h"

#include <chrono>

namespace platform {

int64_t ClockMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t PerformanceCounter() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t PerformanceFrequency() { return 1000000000; }

}  // namespace platform
