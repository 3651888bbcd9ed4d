#pragma once
// Clocks: a monotonic millisecond clock and the high-resolution performance counter.
#include <cstdint>

namespace platform {
int64_t ClockMilliseconds();
int64_t PerformanceCounter();
int64_t PerformanceFrequency();
}  // namespace platform
