/*
 * Models a computer player's view of the ball: a ring of timed y samples taken at fixed spacing,
 * from which See reconstructs where the ball was one reaction time ago, carries it forward and
 * adds an aim error drawn once per approach. Forget empties the ring.
 */
#include "game/app_game_difficulty.h"

#include <algorithm>

#include "engine/math/math_random.h"
#include "game/app_game_state.h"
#include "game/app_entity_main.h"

namespace {
// Tuned with bench/match_bench against a scripted player with a human's reaction time.
constexpr TDifficultyProfile kEasy = {0.30f, 0.70f, 0.06f};
constexpr TDifficultyProfile kNormal = {0.10f, 0.90f, 0.02f};
}  // namespace

const TDifficultyProfile& DifficultyProfile(KADifficulty difficulty) {
  // Every level other than Easy, Classic included, gets the Normal profile.
  return difficulty == KADifficulty::Easy ? kEasy : kNormal;
}

void KAGBallSight::Forget() {
  count_ = 0;
  newest_ = -1;
  clock_ = 0.0f;
  approaching_ = false;
  aimShare_ = 0.0f;
}

void KAGBallSight::See(float frameTime, float ballY, float ballSpeed, bool approaching,
                       const TDifficultyProfile& profile, KMRandomSequence& random) {
  clock_ += frameTime;
  // After the first sample, a new one is kept only once kSpacing has passed since the newest.
  if (count_ == 0 || clock_ - Sample(0).Time >= kSpacing) Record(ballY);
  // A new aim error in [-1, 1] is drawn only when approaching turns from false to true.
  if (approaching && !approaching_) aimShare_ = random.Float(-1.0f, 1.0f);
  approaching_ = approaching;
  // What was seen, carried on at the speed it was seen moving: a straight path costs no lag, a bounce
  // or a hit is noticed one reaction time late.
  const float seen = SeenY(profile.ReactionTime);
  const float before = SeenY(profile.ReactionTime + kSpeedWindow);
  // E.g. seen 50 and before 40 over a 0.05 s window give 200 per second; a 0.1 s reaction puts the
  // expectation at 70.
  const float expected = seen + (seen - before) / kSpeedWindow * profile.ReactionTime;
  target_ = std::clamp(expected, -board::kWallY, board::kWallY) + aimShare_ * profile.AimErrorPerSpeed * ballSpeed;
}

void KAGBallSight::Record(float y) {
  // Forget sets newest_ to -1, so the first sample lands in slot 0; once the ring is full the
  // oldest is overwritten.
  newest_ = (newest_ + 1) % kCapacity;
  samples_[newest_] = {clock_, y};
  if (count_ < kCapacity) ++count_;
}

const KAGBallSight::TSample& KAGBallSight::Sample(int32_t age) const {
  return samples_[(newest_ - age + kCapacity) % kCapacity];
}

float KAGBallSight::SeenY(float reactionTime) const {
  const float seenAt = clock_ - reactionTime;
  for (int32_t age = 0; age < count_ - 1; ++age) {
    const TSample& later = Sample(age);
    const TSample& earlier = Sample(age + 1);
    if (earlier.Time > seenAt) continue;
    // Only at age 0 can this hold, when seenAt lies at or after the newest sample.
    if (later.Time <= seenAt) return later.Y;
    const float share = (seenAt - earlier.Time) / (later.Time - earlier.Time);
    return earlier.Y + (later.Y - earlier.Y) * share;
  }
  // Reached when seenAt is older than every sample, or when there is only one sample.
  return Sample(count_ - 1).Y;
}

void KAGBallSight::SaveState(KAGStateBuffer& state) const {
  state.Put(count_);
  // Newest first, so that equal sights give equal bytes wherever their ring stands.
  for (int32_t age = 0; age < count_; ++age) {
    state.PutFloat(Sample(age).Time);
    state.PutFloat(Sample(age).Y);
  }
  state.PutFloat(clock_);
  state.PutFloat(aimShare_);
  state.Put<uint8_t>(approaching_);
  state.PutFloat(target_);
}

void KAGBallSight::LoadState(KAGStateBuffer& state) {
  count_ = state.GetCount(kCapacity);
  newest_ = count_ - 1;
  for (int32_t age = 0; age < count_; ++age) {
    // With the newest in slot count_ - 1, the ring is rebuilt so that Sample(age) reads back what
    // was saved.
    TSample& sample = samples_[static_cast<size_t>(newest_ - age)];
    sample.Time = state.GetFloat();
    sample.Y = state.GetFloat();
  }
  clock_ = state.GetFloat();
  aimShare_ = state.GetFloat();
  if (aimShare_ < -1.0f || aimShare_ > 1.0f) state.Fail();
  approaching_ = state.GetBool();
  target_ = state.GetFloat();
}
