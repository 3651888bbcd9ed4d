#include "engine/core/kex_timer.h"

#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/core/kex_console.h"
#include "platform/platform_clock.h"

KEXTimer::KEXTimer(KEXObject* parent) : KEXObject(parent, "KEX Engine Timer") {
  Reset();
  FrameTime = 0.001f;
  FPS = 0;
  Frames = 0;
  Elapsed = 0.0f;
}

void KEXTimer::Update() {
  // Wait until the clock has moved on: a frame lasts at least one clock step. The clock is
  // monotonic, so the difference never turns negative.
  int64_t now = platform::ClockMilliseconds();
  while (now <= LastClock && FixedFrameTime <= 0.0f) {
    std::this_thread::yield();
    now = platform::ClockMilliseconds();
  }
  float raw = static_cast<float>(static_cast<double>(now - LastClock) * 0.001);
  if (FixedFrameTime > 0.0f) raw = FixedFrameTime;
  LastClock = now;
  if (MaxFrameTime > 0.0f && raw > MaxFrameTime) raw = MaxFrameTime;
  FrameTime = raw * TimeScale * SpeedFactor;
  ++Frames;
  const int32_t second = static_cast<int32_t>(now / 1000);
  if (second != LastSecond) {
    FPS = Frames;
    Frames = 0;
    if (LogFPS) KEXConsole::Log("FPS: " + std::to_string(FPS));
  }
  LastSecond = second;
  Elapsed += FrameTime;
}

void KEXTimer::Reset() {
  Update();
  Update();
}

void KEXTimer::StartUp() {
  CounterFrequency = platform::PerformanceFrequency();
  if (const char* fixed = std::getenv("KAROM_FRAME_TIME")) SetFixedFrameTime(std::strtof(fixed, nullptr));
  // KAROM_LOG_FPS=1 logs the frames of every clock second, for a look at the frame loop's pace from outside.
  if (const char* fps = std::getenv("KAROM_LOG_FPS")) SetLogFPS(std::strcmp(fps, "1") == 0);
  KEXConsole::Log("KEX Main: Timer Class initialized!");
}

bool KEXTimer::CrossedThisFrame(float value, float threshold) const {
  if (threshold == 0.0f) return value > 0.0f && value - FrameTime <= 0.0f;
  return value >= threshold && value - FrameTime < threshold;
}

void KEXTimer::ReadCounter(int64_t& counter) const { counter = platform::PerformanceCounter(); }

float KEXTimer::SecondsSince(int64_t mark) const {
  const int64_t frequency = CounterFrequency > 0 ? CounterFrequency : platform::PerformanceFrequency();
  return static_cast<float>(static_cast<double>(platform::PerformanceCounter() - mark) /
                            static_cast<double>(frequency));
}
