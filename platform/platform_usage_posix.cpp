/*
 * Reads the process's own resource usage from getrusage and converts it to seconds and bytes.
 */
#include "platform/platform_usage.h"

#include <sys/resource.h>

namespace platform {

double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Whole seconds and microseconds are added separately. For example, 1 s 600000 µs of user time
  // and 0 s 500000 µs of system time give 1 + 1.1 = 2.1 s.
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

int64_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<int64_t>(usage.ru_maxrss) * 1024;  // kibibytes on Linux
}

}  // namespace platform
