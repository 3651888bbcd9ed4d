// Frame pacing: the frame loop's pacer at the display rates it meets, with a frame's work of a few
// milliseconds, measured as the time from one frame's start to the next (p50 and p99 against the
// target) and the CPU time the process used meanwhile. Prints figures; never fails.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/core/kex_framepacer.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Busy work standing in for a frame's update and drawing.
void Work(double milliseconds) {
  const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double, std::milli>(milliseconds));
  volatile unsigned sink = 0;
  while (Clock::now() < end) sink = sink + 1;
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
  return values[index];
}

void Measure(int rate, double workMs, int frames) {
  KEXFramePacer pacer;
  std::vector<double> intervals;
  intervals.reserve(static_cast<size_t>(frames));
  const double cpuStart = CpuSeconds();
  const Clock::time_point wallStart = Clock::now();
  Clock::time_point previous = wallStart;
  for (int i = 0; i < frames; ++i) {
    Work(workMs);
    pacer.WaitForNextFrame(1.0 / rate);
    const Clock::time_point now = Clock::now();
    intervals.push_back(std::chrono::duration<double, std::milli>(now - previous).count());
    previous = now;
  }
  const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
  const double cpu = CpuSeconds() - cpuStart;
  intervals.erase(intervals.begin());  // the first frame starts the grid
  std::printf("pacing %3d Hz, %4.1f ms of work: target %6.3f ms, p50 %6.3f ms, p99 %6.3f ms, max %6.3f ms, "
              "CPU %5.1f %% of a core (work alone %5.1f %%)\n",
              rate, workMs, 1000.0 / rate, Percentile(intervals, 0.5), Percentile(intervals, 0.99),
              *std::max_element(intervals.begin(), intervals.end()), 100.0 * cpu / wall,
              100.0 * workMs * rate / 1000.0);
}

}  // namespace

int main() {
  Measure(60, 2.0, 600);
  Measure(60, 8.0, 600);
  Measure(144, 2.0, 1440);
  Measure(30, 2.0, 300);
  return 0;
}
