#include "game/app_entity_paddle.h"

#include <algorithm>
#include <cmath>

#include "engine/math/kex_math.h"
#include "game/app_entity_ball.h"
#include "game/app_game_match.h"
#include "game/app_game_player.h"
#include "game/app_game_state.h"

namespace {
constexpr float kBound = 155.0f;           // farthest a paddle centre goes from the middle
constexpr float kSlideAcceleration = 3.5f; // drive factor while sliding
constexpr float kSlideFriction = 300.0f;   // units per second per second
constexpr float kFollowGain = 20.0f;       // computer speed per unit of distance
constexpr float kFollowRest = 5.0f;        // computer rests this close to its target
}  // namespace

KAEPaddle::KAEPaddle(KAGMatch* match) : KAEntity(match) {
  SetTexture(match->BoardTexture("textures\\objects\\paddle"), board::kPaddleReach);
}

void KAEPaddle::SetPlayer(int32_t number) {
  Player = number;
  Position = {number == 1 ? -board::kPaddleX : board::kPaddleX, 0.0f};
  const KAGPlayer* record = Record();
  if (record && record->IsComputer()) Position.y = static_cast<float>(Match().Random().Sign()) * 4.0f;
  if (number == 2) FlipX = true;
}

void KAEPaddle::Move(float speed) {
  const float dt = Match().FrameTime();
  if (Match().SlowMotionActive()) {
    const float limit = Match().Rules.MaxPaddleSpeed;
    SlideSpeed += speed * kSlideAcceleration * dt;
    KEXMath::Clamp(SlideSpeed, -limit, limit);
  } else {
    Position.y += speed * dt;
  }
}

float KAEPaddle::FrameVelocity() const {
  const float dt = Match().FrameTime();
  return dt > 0.0f ? (Position.y - FrameStartY) / dt : 0.0f;
}

void KAEPaddle::Update() {
  FrameStartY = Position.y;
  if (Match().SlowMotionActive()) Slide(Match().FrameTime());
  if (const KAGPlayer* record = Record()) {
    if (record->IsHuman()) {
      Steer();
    } else if (record->IsComputer()) {
      Follow();
    }
  }
  if (Position.y < -kBound || Position.y > kBound) SlideSpeed = 0.0f;
  KEXMath::Clamp(Position.y, -kBound, kBound);
}

void KAEPaddle::Slide(float dt) {
  if (SlideSpeed > 0.0f) {
    Position.y += SlideSpeed * dt;
    SlideSpeed -= kSlideFriction * dt;
    if (SlideSpeed < 0.0f) SlideSpeed = 0.0f;
  }
  if (SlideSpeed < 0.0f) {
    Position.y += SlideSpeed * dt;
    SlideSpeed += kSlideFriction * dt;
    if (SlideSpeed > 0.0f) SlideSpeed = 0.0f;
  }
}

void KAEPaddle::Steer() {
  const KAGMatch& match = Match();
  const float limit = match.Rules.MaxPaddleSpeed;
  float speed = limit * match.SideDrive(Player);
  // Keys and a pad together may ask for more than the top speed; a step input never does.
  if (!match.StepDriven) KEXMath::Clamp(speed, -limit, limit);
  Move(speed);
}

void KAEPaddle::Follow() {
  const KAGMatch& match = Match();
  const KAEBall* ball = LastBall();
  if (match.State != kStateServe && ball == nullptr) return;
  const KADifficulty difficulty = match.Rules.Match.Difficulty;
  if (difficulty == KADifficulty::Classic) {
    FollowClassic(match.State == kStateServe ? 0.0f : ball->Position.y);
  } else {
    FollowLikeAPerson(match.State == kStateServe ? nullptr : ball, DifficultyProfile(difficulty));
  }
}

// The last ball of the entity list, or none.
const KAEBall* KAEPaddle::LastBall() const {
  const KAGMatch& match = Match();
  const KAEntity* ball = nullptr;
  for (int32_t i = 0; i <= match.LastEntity(); ++i) {
    const KAEntity* entity = match.EntityAt(i);
    if (entity->Kind == kEntityBall) ball = entity;
  }
  return static_cast<const KAEBall*>(ball);
}

void KAEPaddle::FollowClassic(float target) {
  const float distance = std::fabs(target - Position.y);
  float speed = distance * kFollowGain;
  KEXMath::Clamp(speed, 0.0f, Match().Rules.MaxPaddleSpeed);
  // At low frame rates one frame's step would pass the target and the paddle would swing about it.
  const float dt = Match().FrameTime();
  if (dt > 0.0f) speed = std::min(speed, distance / dt);
  if (Position.y - kFollowRest > target) Move(-speed);
  if (Position.y + kFollowRest < target) Move(speed);
}

// Without a ball (the serve wait) the paddle goes back to the centre and forgets what it saw. A frame's
// step never passes the target, however long the frame.
void KAEPaddle::FollowLikeAPerson(const KAEBall* ball, const TDifficultyProfile& profile) {
  const KAGMatch& match = Match();
  const float dt = match.FrameTime();
  float target = 0.0f;
  if (ball == nullptr) {
    Sight.Forget();
  } else {
    const float towards = KAEntity::DirectionOf(ball->Angle).x;
    const bool approaching = Player == 1 ? towards < 0.0f : towards > 0.0f;
    Sight.See(dt, ball->Position.y, ball->Speed, approaching, profile, match.Random());
    target = Sight.Target();
  }
  const float distance = std::fabs(target - Position.y);
  float speed = std::min(distance * kFollowGain, profile.SpeedShare * match.Rules.MaxPaddleSpeed);
  if (dt > 0.0f) speed = std::min(speed, distance / dt);
  if (Position.y - kFollowRest > target) Move(-speed);
  if (Position.y + kFollowRest < target) Move(speed);
}

KAGPlayer* KAEPaddle::Record() const { return Match().GetPlayer(Player); }

void KAEPaddle::Draw() {
  const bool flip = Match().ConcaveActive() ? Player != 2 : Player == 2;
  DrawSquare(Position, Rotation, Size, flip);
}

void KAEPaddle::SaveState(KAGStateBuffer& state) const {
  KAEntity::SaveState(state);
  state.Put(Player);
  state.PutFloat(FrameStartY);
  state.PutFloat(SlideSpeed);
  Sight.SaveState(state);
}

void KAEPaddle::LoadState(KAGStateBuffer& state) {
  KAEntity::LoadState(state);
  Player = state.Get<int32_t>();
  if (Player != 1 && Player != 2) state.Fail();
  FrameStartY = state.GetFloat();
  SlideSpeed = state.GetFloat();
  Sight.LoadState(state);
}
