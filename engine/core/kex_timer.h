#pragma once
// The frame timer: measures each pass of the frame loop and scales it for all motion.
#include <cstdint>

#include "engine/core/kex_object.h"

class KEXTimer : public KEXObject {
 public:
  explicit KEXTimer(KEXObject* parent);

  void Update();
  void Reset();
  void StartUp();

  float GetFrameTime() const { return FrameTime; }
  float GetElapsed() const { return Elapsed; }
  int32_t GetFPS() const { return FPS; }
  float Scaled(float rate) const { return FrameTime * rate; }

  void Advance(float& x) const { x += FrameTime; }
  void AdvanceBy(float& x, float rate) const { x += FrameTime * rate; }
  void Retreat(float& x) const { x -= FrameTime; }
  void RetreatBy(float& x, float rate) const { x -= FrameTime * rate; }
  bool CrossedThisFrame(float value, float threshold) const;

  void SetTimeScale(float scale) { TimeScale = scale; }
  void SetSpeedFactor(float factor) { SpeedFactor = factor; }
  void SetMaxFrameTime(float seconds) { MaxFrameTime = seconds; }
  void SetLogFPS(bool on) { LogFPS = on; }
  // Tests and tools drive the timer with a fixed frame time instead of the clock.
  void SetFrameTime(float seconds) { FrameTime = seconds; }
  // From then on every frame lasts this long and Update never waits for the clock; 0 returns to the
  // clock. StartUp takes it from the environment variable KAROM_FRAME_TIME (seconds), so soak runs
  // play the frame loop faster than real time.
  void SetFixedFrameTime(float seconds) { FixedFrameTime = seconds > 0.0f ? seconds : 0.0f; }

  void ReadCounter(int64_t& counter) const;
  float SecondsSince(int64_t mark) const;

  float TimeScale = 1.0f;
  float SpeedFactor = 1.0f;
  float MaxFrameTime = 1.0f;
  bool LogFPS = false;
  float FrameTime = 0.001f;
  float FixedFrameTime = 0.0f;
  int64_t LastClock = 0;
  int32_t Frames = 0;
  int32_t FPS = 0;
  int32_t LastSecond = 0;
  float Elapsed = 0.0f;
  int64_t CounterFrequency = 1;
};
