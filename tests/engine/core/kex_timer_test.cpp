/*
 * Tests KEXTimer through the fixture's engine. Update turns clock time into a frame time: it
 * applies a minimum, a cut at the maximum frame time, the time scale and the speed factor. A fixed
 * frame time, given by a setter or the environment, can replace the clock. The tests also cover
 * the sum of elapsed time, the motion helpers, threshold crossing, FPS logging and the
 * high-resolution counter. Tests that sleep in real time check one-sided bounds.
 */
#include "engine/core/kex_timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/engine_fixture.h"

namespace {

using karom_test::EngineTest;

void Sleep(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

class TimerTest : public EngineTest {
 protected:
  KEXTimer& Timer() { return *Engine().Timer; }
};

TEST_F(TimerTest, StartsFromFixedValues) {
  // The starting frame time equals the 0.001 s floor that the next test expects.
  EXPECT_FLOAT_EQ(Timer().GetFrameTime(), 0.001f);
  EXPECT_EQ(Timer().GetFPS(), 0);
  EXPECT_EQ(Timer().Frames, 0);
  EXPECT_EQ(Timer().GetElapsed(), 0.0f);
  EXPECT_EQ(Timer().GetName(), "KEX Engine Timer");
}

TEST_F(TimerTest, AFrameLastsAtLeastOneClockStep) {
  Sleep(50);
  Timer().Reset();
  // Updates back to back can measure almost no time, yet each frame time stays at least 0.001 s.
  for (int i = 0; i < 5; ++i) {
    Timer().Update();
    EXPECT_GE(Timer().GetFrameTime(), 0.001f);
  }
}

TEST_F(TimerTest, LongFramesAreCutToMaxFrameTimeThenScaled) {
  Timer().SetMaxFrameTime(0.02f);
  Timer().SetTimeScale(0.5f);
  Timer().Reset();
  Sleep(40);
  // The 40 ms are cut to 0.02 and scaled by 0.5 to 0.01; AdvanceBy then gives 1 + 10 × 0.01 = 1.1.
  Timer().Update();
  EXPECT_FLOAT_EQ(Timer().GetFrameTime(), 0.01f);
  float x = 1.0f;
  Timer().AdvanceBy(x, 10.0f);
  EXPECT_FLOAT_EQ(x, 1.1f);

  Timer().SetSpeedFactor(2.0f);
  Sleep(40);
  // With speed factor 2: 0.02 (cut) × 0.5 × 2 = 0.02.
  Timer().Update();
  EXPECT_FLOAT_EQ(Timer().GetFrameTime(), 0.02f);
}

TEST_F(TimerTest, ZeroMaxFrameTimeSwitchesTheLimitOff) {
  // Zero disables the cut, so a 30 ms sleep yields at least 0.03 s at scale 1.
  Timer().SetMaxFrameTime(0.0f);
  Timer().Reset();
  Sleep(30);
  Timer().Update();
  EXPECT_GE(Timer().GetFrameTime(), 0.03f);
}

TEST_F(TimerTest, AFixedFrameTimeReplacesTheClockUntilSwitchedOff) {
  Timer().SetTimeScale(0.5f);
  // Each update takes 0.04 × 0.5 = 0.02 s, so 1000 updates add 20 s of game time.
  Timer().SetFixedFrameTime(0.04f);
  Timer().Reset();
  const float start = Timer().GetElapsed();
  const auto wall = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) Timer().Update();
  // A thousand frames of 20 ms game time each, without waiting for the clock.
  EXPECT_LT(std::chrono::steady_clock::now() - wall, std::chrono::milliseconds(500));
  EXPECT_FLOAT_EQ(Timer().GetFrameTime(), 0.02f);
  EXPECT_NEAR(Timer().GetElapsed() - start, 20.0f, 1e-2f);

  // Zero returns to the clock: 30 ms × 0.5 ≥ 0.015.
  Timer().SetFixedFrameTime(0.0f);
  Sleep(30);
  Timer().Update();
  EXPECT_GE(Timer().GetFrameTime(), 0.015f);
}

TEST_F(TimerTest, StartUpTakesTheFixedFrameTimeFromTheEnvironment) {
  setenv("KAROM_FRAME_TIME", "0.01", 1);
  Timer().StartUp();
  // The variable is removed before Update, yet the frame time is still 0.01, so StartUp took the
  // value.
  unsetenv("KAROM_FRAME_TIME");
  Timer().Update();
  EXPECT_FLOAT_EQ(Timer().GetFrameTime(), 0.01f);
}

TEST_F(TimerTest, ElapsedSumsScaledFrames) {
  Timer().SetMaxFrameTime(0.005f);
  Timer().Reset();
  const float start = Timer().GetElapsed();
  // Each 10 ms frame is cut to 0.005 s, so three frames sum to 0.015 s.
  for (int i = 0; i < 3; ++i) {
    Sleep(10);
    Timer().Update();
  }
  EXPECT_NEAR(Timer().GetElapsed() - start, 0.015f, 1e-6f);
}

TEST_F(TimerTest, MotionStepsUseTheFrameTime) {
  // With frame time 0.25, Advance and Retreat add and subtract 0.25, RetreatBy(x, 2) subtracts
  // 0.5, and Scaled(4) gives 1.
  Timer().SetFrameTime(0.25f);
  float x = 1.0f;
  Timer().Advance(x);
  EXPECT_FLOAT_EQ(x, 1.25f);
  Timer().Retreat(x);
  EXPECT_FLOAT_EQ(x, 1.0f);
  Timer().RetreatBy(x, 2.0f);
  EXPECT_FLOAT_EQ(x, 0.5f);
  EXPECT_FLOAT_EQ(Timer().Scaled(4.0f), 1.0f);
}

TEST_F(TimerTest, CrossedThisFrameFiresOnceWhileAValueGrowsPastTheThreshold) {
  // For frame 0.03, v runs 0.03, 0.06, 0.09, 0.12, and only the step to 0.12 crosses 0.1.
  for (const float frame : {0.001f, 0.016f, 0.03f, 0.1f, 0.25f}) {
    Timer().SetFrameTime(frame);
    int crossings = 0;
    for (float v = 0.0f; v < 1.0f;) {
      Timer().Advance(v);
      if (Timer().CrossedThisFrame(v, 0.1f)) ++crossings;
    }
    EXPECT_EQ(crossings, 1) << "frame time " << frame;
  }
}

TEST_F(TimerTest, CrossedThisFrameAtZeroHoldsForTheFirstFrame) {
  Timer().SetFrameTime(0.02f);
  struct Case {
    float value;
    bool crossed;
  };
  // With threshold 0 and frame 0.02, only values in (0, 0.02] count as crossed this frame.
  for (const Case& c : {Case{0.0f, false}, Case{0.00001f, true}, Case{0.01f, true}, Case{0.02f, true},
                        Case{0.0201f, false}, Case{-0.01f, false}}) {
    EXPECT_EQ(Timer().CrossedThisFrame(c.value, 0.0f), c.crossed) << "value " << c.value;
  }
}

TEST_F(TimerTest, LogsOneFpsLinePerClockSecondWithTheFramesOfTheSecondBefore) {
  Timer().Reset();
  Timer().SetLogFPS(true);
  int boundaries = 0;
  int framesSinceBoundary = 0;
  int expectedFps = 0;
  // Counts frames between two changes of LastSecond; the count for the last full second is the
  // expected FPS.
  while (boundaries < 2) {
    const int32_t second = Timer().LastSecond;
    Sleep(5);
    Timer().Update();
    ++framesSinceBoundary;
    if (Timer().LastSecond != second) {
      ++boundaries;
      expectedFps = framesSinceBoundary;
      framesSinceBoundary = 0;
    }
  }
  std::vector<std::string> fpsLines;
  for (const std::string& line : LogLines()) {
    if (line.rfind("FPS: ", 0) == 0) fpsLines.push_back(line);
  }
  ASSERT_EQ(fpsLines.size(), 2u);
  EXPECT_EQ(fpsLines.back(), "FPS: " + std::to_string(expectedFps));
  EXPECT_EQ(Timer().GetFPS(), expectedFps);
}

TEST_F(TimerTest, MeasuresWithTheHighResolutionCounter) {
  Timer().StartUp();
  // A frequency above 1000 gives better than millisecond resolution; SecondsSince measures from
  // the mark that ReadCounter stored.
  EXPECT_GT(Timer().CounterFrequency, 1000);
  int64_t mark = 0;
  Timer().ReadCounter(mark);
  Sleep(20);
  const float seconds = Timer().SecondsSince(mark);
  EXPECT_GE(seconds, 0.02f);
  EXPECT_LT(seconds, 1.0f);
}

}  // namespace
