#pragma once
// How a computer paddle of each level plays, and what a paddle of a human-like level sees of the ball.
#include <array>
#include <cstdint>

#include "game/app_game_settings.h"

class KAGStateBuffer;
class KMRandomSequence;

// Easy and Normal: the ball is seen one reaction time late, the paddle moves at a share of the top
// speed, and it aims off the ball by an amount drawn for each approach that grows with the ball's speed.
struct TDifficultyProfile {
  float ReactionTime;      // seconds
  float SpeedShare;        // of MaxPaddleSpeed
  float AimErrorPerSpeed;  // largest aim error, in board units per unit per second of ball speed
};

// The profile of Easy or Normal; Classic has none (it follows the ball as it is).
const TDifficultyProfile& DifficultyProfile(KADifficulty difficulty);

// The ball as a human-like computer paddle sees it: its height one reaction time ago, interpolated
// between samples kept at least 5 ms apart, plus the aim error of the current approach. Before the
// history reaches back that far, the oldest sample stands in.
class KAGBallSight {
 public:
  // Forgets the ball: a new one is seen from its first sample on.
  void Forget();
  // Takes this frame's sample of the ball; a new approach (the ball turning towards the paddle)
  // draws a new aim error from the sequence.
  void See(float frameTime, float ballY, float ballSpeed, bool approaching, const TDifficultyProfile& profile,
           KMRandomSequence& random);
  // The height the paddle goes for.
  float Target() const { return target_; }
  // What it has seen, for saved game states: a step depends on it.
  void SaveState(KAGStateBuffer& state) const;
  void LoadState(KAGStateBuffer& state);

 private:
  struct TSample {
    float Time;
    float Y;
  };
  static constexpr int32_t kCapacity = 128;
  static constexpr float kSpacing = 0.005f;
  static constexpr float kSpeedWindow = 0.05f;  // the ball's speed is judged over this long

  void Record(float y);
  float SeenY(float reactionTime) const;
  const TSample& Sample(int32_t age) const;

  std::array<TSample, kCapacity> samples_{};
  int32_t count_ = 0;
  int32_t newest_ = -1;
  float clock_ = 0.0f;
  float aimShare_ = 0.0f;  // the current approach's aim error as a share of the largest, -1 ... 1
  bool approaching_ = false;
  float target_ = 0.0f;
};
