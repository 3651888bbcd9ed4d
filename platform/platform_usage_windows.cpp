/*
 * Reads the current process's times and memory counters from Windows, answering 0 when a call
 * fails.
 */
#include "platform/platform_usage.h"

#include <windows.h>
#include <psapi.h>

namespace platform {
namespace {
// FILETIME counts 100-nanosecond intervals.
double Seconds(const FILETIME& time) {
  ULARGE_INTEGER value{};
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  // For example, 10,000,000 intervals give 1.0 second.
  return static_cast<double>(value.QuadPart) * 1e-7;
}
}  // namespace

double ProcessorSeconds() {
  FILETIME created{}, ended{}, kernel{}, user{};
  // Creation and exit times are fetched only because the call requires them; only kernel and user
  // time are summed.
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0.0;
  return Seconds(kernel) + Seconds(user);
}

int64_t PeakResidentBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  // cb must hold the structure's size before the call.
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return static_cast<int64_t>(counters.PeakWorkingSetSize);
}

}  // namespace platform
