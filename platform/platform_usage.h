#pragma once
// What the running process has used so far, for the benchmarks: processor time and memory.
#include <cstdint>

namespace platform {
// Processor time of all the process's threads (the GL driver draws on threads of its own), user and
// system time together, in seconds.
double ProcessorSeconds();
// The most memory the process has held resident (its peak working set on Windows), in bytes.
int64_t PeakResidentBytes();
}  // namespace platform
