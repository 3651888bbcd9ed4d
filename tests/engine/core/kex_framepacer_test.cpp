#include "engine/core/kex_framepacer.h"

#include <gtest/gtest.h>

#include <iterator>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A wait never returns before its frame is due, however late the machine wakes the loop.
TEST(KEXFramePacerTest, FramesAreNeverEarly) {
  constexpr int kFrames = 10;
  KEXFramePacer pacer;
  // The first wait starts the grid a period after its call, so frame k is due no sooner than
  // start + (k + 1) periods.
  const Clock::time_point start = Clock::now();
  pacer.WaitForNextFrame(0.01);
  for (int k = 1; k <= kFrames; ++k) {
    pacer.WaitForNextFrame(0.01);
    EXPECT_GE(SecondsSince(start), 0.01 * (k + 1) - 0.001) << "frame " << k << " came early";
  }
}

// Frames are due on a grid: the work inside a period and a late wake-up do not push the later frames
// back (with drift, frame k would be due k times the work later).
TEST(KEXFramePacerTest, DueTimesStayOnTheGridWhateverTheWorkAndTheWakeUp) {
  using std::chrono::milliseconds;
  const Clock::duration period = milliseconds(10);
  const Clock::time_point start = Clock::now();
  KEXFramePacer pacer;
  Clock::time_point due = pacer.Advance(start, period);
  ASSERT_EQ(due, start + period);
  // How long after its due time each frame ends: woken late by 0 to 6 ms, plus 3 ms of work.
  const int lateMs[] = {3, 4, 9, 3, 5, 3, 8, 3};
  for (int k = 0; k < static_cast<int>(std::size(lateMs)); ++k) {
    due = pacer.Advance(due + milliseconds(lateMs[k]), period);
    EXPECT_EQ(due, start + period * (k + 2)) << "frame " << k;
  }
}

TEST(KEXFramePacerTest, AFrameLateByMoreThanAPeriodStartsANewGrid) {
  const Clock::duration period = std::chrono::milliseconds(10);
  const Clock::time_point start = Clock::now();
  KEXFramePacer pacer;
  const Clock::time_point due = pacer.Advance(start, period);
  const Clock::time_point late = due + std::chrono::milliseconds(60);
  EXPECT_EQ(pacer.Advance(late, period), late + period);
}

TEST(KEXFramePacerTest, NoPeriodDoesNotWait) {
  KEXFramePacer pacer;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < 1000; ++i) pacer.WaitForNextFrame(0.0);
  EXPECT_LT(SecondsSince(start), 0.5);  // 1000 waits of even a millisecond would take a second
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
