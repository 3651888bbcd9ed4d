#include "engine/core/kex_framepacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Frames are due on a grid: never early, and the work inside a period does not push the later frames
// back (with drift, frame k would be k times the 3 ms of work late; a busy machine adds a little).
TEST(KEXFramePacerTest, FramesFollowThePeriodWithoutDrift) {
  constexpr int kFrames = 20;
  KEXFramePacer pacer;
  // The first wait starts the grid a period after its call, so frame k is due no sooner than
  // start + (k + 1) periods; a late wake-up from any wait does not make the later frames look early.
  const Clock::time_point start = Clock::now();
  pacer.WaitForNextFrame(0.01);
  std::vector<double> lateness;
  for (int k = 1; k <= kFrames; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));  // the frame's work
    pacer.WaitForNextFrame(0.01);
    lateness.push_back(SecondsSince(start) - 0.01 * (k + 1));
  }
  for (double late : lateness) EXPECT_GE(late, -0.001) << "a frame came early";
  std::sort(lateness.begin(), lateness.end());
  EXPECT_LT(lateness[kFrames / 2], 0.015) << "frames drift by the work done in them";
}

// A thousand calls that waited even half a millisecond each would take half a second; not waiting, they
// take microseconds, so a busy machine's delays stay far below the limit.
TEST(KEXFramePacerTest, NoPeriodDoesNotWait) {
  KEXFramePacer pacer;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < 1000; ++i) pacer.WaitForNextFrame(0.0);
  EXPECT_LT(SecondsSince(start), 0.5);
}

TEST(KEXFramePacerTest, ALateFrameStartsANewGridInsteadOfCatchingUp) {
  KEXFramePacer pacer;
  pacer.WaitForNextFrame(0.01);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // a frame far too slow
  const Clock::time_point start = Clock::now();
  pacer.WaitForNextFrame(0.01);
  pacer.WaitForNextFrame(0.01);
  // Catching up would return at once twice; a new grid waits about a period each time.
  EXPECT_GE(SecondsSince(start), 0.018);
}

}  // namespace
