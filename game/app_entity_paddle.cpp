#include "game/app_entity_paddle.h"

#include <algorithm>
#include <cmath>

#include "engine/math/kex_math.h"
#include "engine/math/math_random.h"
#include "game/app_entity_ball.h"
#include "game/app_game_main.h"
#include "game/app_game_player.h"
#include "game/app_game_state.h"

namespace {
constexpr float kBound = 155.0f;           // farthest a paddle centre goes from the middle
constexpr float kSlideAcceleration = 3.5f; // drive factor while sliding
constexpr float kSlideFriction = 300.0f;   // units per second per second
constexpr float kFollowGain = 20.0f;       // computer speed per unit of distance
constexpr float kFollowRest = 5.0f;        // computer rests this close to its target
}  // namespace

KAEPaddle::KAEPaddle(KAGame* game) : KAEntity(game) {
  SetTexture(game->BoardTexture("textures\\objects\\paddle"), board::kPaddleReach);
}

void KAEPaddle::SetPlayer(int32_t number) {
  Player = number;
  Position = {number == 1 ? -board::kPaddleX : board::kPaddleX, 0.0f};
  const KAGPlayer* record = Record();
  if (record && record->IsComputer()) Position.y = static_cast<float>(KMRandom::RandomSign()) * 4.0f;
  if (number == 2) FlipX = true;
}

void KAEPaddle::Move(float speed) {
  const float dt = Game().FrameTime();
  if (Game().SlowMotionActive()) {
    const float limit = Game().Gameplay().MaxPaddleSpeed;
    SlideSpeed += speed * kSlideAcceleration * dt;
    KEXMath::Clamp(SlideSpeed, -limit, limit);
  } else {
    Position.y += speed * dt;
  }
}

float KAEPaddle::FrameVelocity() const {
  const float dt = Game().FrameTime();
  return dt > 0.0f ? (Position.y - FrameStartY) / dt : 0.0f;
}

void KAEPaddle::Update() {
  FrameStartY = Position.y;
  if (Game().SlowMotionActive()) Slide(Game().FrameTime());
  if (const KAGPlayer* record = Record()) {
    if (record->IsHuman()) {
      Steer();
    } else if (record->IsComputer()) {
      Follow();
      JoinCheck();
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
  const KAGame& game = Game();
  const float limit = game.Gameplay().MaxPaddleSpeed;
  if (game.StepDriven) {
    Move(limit * game.StepDrive(Player));
    return;
  }
  float speed = 0.0f;
  if (KeyboardEnabled()) {
    if (game.ActionDown("Up", Group())) speed = -1.0f;
    if (game.ActionDown("Down", Group())) speed = 1.0f;
    speed *= limit;
  }
  speed += limit * game.PadSteering(Player);
  KEXMath::Clamp(speed, -limit, limit);
  Move(speed);
}

void KAEPaddle::Follow() {
  const KAGame& game = Game();
  const KAEBall* ball = LastBall();
  if (game.State != kStateServe && ball == nullptr) return;
  const KADifficulty difficulty = game.Match().Difficulty;
  if (difficulty == KADifficulty::Classic) {
    FollowClassic(game.State == kStateServe ? 0.0f : ball->Position.y);
  } else {
    FollowLikeAPerson(game.State == kStateServe ? nullptr : ball, DifficultyProfile(difficulty));
  }
}

// The last ball of the entity list, or none.
const KAEBall* KAEPaddle::LastBall() const {
  const KAGame& game = Game();
  const KAEntity* ball = nullptr;
  for (int32_t i = 0; i <= game.LastEntity(); ++i) {
    const KAEntity* entity = game.EntityAt(i);
    if (entity->Kind == kEntityBall) ball = entity;
  }
  return static_cast<const KAEBall*>(ball);
}

void KAEPaddle::FollowClassic(float target) {
  const float distance = std::fabs(target - Position.y);
  float speed = distance * kFollowGain;
  KEXMath::Clamp(speed, 0.0f, Game().Gameplay().MaxPaddleSpeed);
  // At low frame rates one frame's step would pass the target and the paddle would swing about it.
  const float dt = Game().FrameTime();
  if (dt > 0.0f) speed = std::min(speed, distance / dt);
  if (Position.y - kFollowRest > target) Move(-speed);
  if (Position.y + kFollowRest < target) Move(speed);
}

// Without a ball (the serve wait) the paddle goes back to the centre and forgets what it saw. A frame's
// step never passes the target, however long the frame.
void KAEPaddle::FollowLikeAPerson(const KAEBall* ball, const TDifficultyProfile& profile) {
  const KAGame& game = Game();
  const float dt = game.FrameTime();
  float target = 0.0f;
  if (ball == nullptr) {
    Sight.Forget();
  } else {
    const float towards = KAEntity::DirectionOf(ball->Angle).x;
    const bool approaching = Player == 1 ? towards < 0.0f : towards > 0.0f;
    Sight.See(dt, ball->Position.y, ball->Speed, approaching, profile);
    target = Sight.Target();
  }
  const float distance = std::fabs(target - Position.y);
  float speed = std::min(distance * kFollowGain, profile.SpeedShare * game.Gameplay().MaxPaddleSpeed);
  if (dt > 0.0f) speed = std::min(speed, distance / dt);
  if (Position.y - kFollowRest > target) Move(-speed);
  if (Position.y + kFollowRest < target) Move(speed);
}

void KAEPaddle::JoinCheck() {
  const KAGame& game = Game();
  if (!KeyboardEnabled() || game.StepDriven) return;
  if (game.ActionDown("Up", Group()) || game.ActionDown("Down", Group())) Record()->Join();
}

bool KAEPaddle::KeyboardEnabled() const {
  const TOptions& options = Game().Options();
  return (Player == 1 ? options.Players[0] : options.Players[1]).Keyboard;
}

const char* KAEPaddle::Group() const { return Player == 1 ? "Player1" : "Player2"; }

KAGPlayer* KAEPaddle::Record() const { return Game().GetPlayer(Player); }

void KAEPaddle::Draw() {
  FlipX = Game().ConcaveActive() ? Player != 2 : Player == 2;
  KAEntity::Draw();
}

void KAEPaddle::SaveState(KAGStateBuffer& state) const {
  KAEntity::SaveState(state);
  state.Put(Player);
  state.PutFloat(FrameStartY);
  state.PutFloat(SlideSpeed);
}

void KAEPaddle::LoadState(KAGStateBuffer& state) {
  KAEntity::LoadState(state);
  Player = state.Get<int32_t>();
  if (Player != 1 && Player != 2) state.Fail();
  FrameStartY = state.GetFloat();
  SlideSpeed = state.GetFloat();
}
