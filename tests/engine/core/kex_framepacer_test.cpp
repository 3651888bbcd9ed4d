#include "engine/core/kex_framepacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

TEST(KEXFramePacerTest, FramesFollowThePeriodWithoutDrift) {
  KEXFramePacer pacer;
  pacer.WaitForNextFrame(0.01);  // starts the grid
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));  // the frame's work
    pacer.WaitForNextFrame(0.01);
  }
  // Twenty frames on a 10 ms grid: the work inside the period does not add up.
  EXPECT_GE(SecondsSince(start), 0.195);
  EXPECT_LT(SecondsSince(start), 0.260);
}

TEST(KEXFramePacerTest, NoPeriodDoesNotWait) {
  KEXFramePacer pacer;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < 1000; ++i) pacer.WaitForNextFrame(0.0);
  EXPECT_LT(SecondsSince(start), 0.05);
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
