/*
 * Moves and bounces the ball of a match. Update runs once per frame: speed-up and spin decay use
 * the whole frame time, then each of twenty sub-steps moves the ball a twentieth of the frame and
 * tests power-ups, crystals, walls and paddles in that order. After that a trail point is added
 * and the goal test may remove the ball. Blur, sparks, rumble and background spin go out as match
 * events, and SaveState and LoadState handle the simulation fields in one fixed order.
 */
#include "game/app_entity_ball.h"

#include <algorithm>
#include <cmath>

#include "engine/math/kex_math.h"
#include "engine/math/math_portable.h"
#include "engine/math/math_random.h"
#include "game/app_entity_crystal.h"
#include "game/app_entity_impact.h"
#include "game/app_entity_paddle.h"
#include "game/app_entity_powerup.h"
#include "game/app_entity_trail.h"
#include "game/app_game_match.h"
#include "game/app_game_state.h"

namespace {
// At speed 300 and a frame of 1/60 s, each sub-step moves 0.25 units.
constexpr int kSubSteps = 20;
constexpr float kEmitInterval = 0.02f;
constexpr float kEmitRate = 0.05f;  // per sub-step, so one frame adds the frame time
constexpr float kHitRumble = 0.4f;  // a paddle hit: a light, short rumble of that side's pad
constexpr float kHitRumbleSeconds = 0.08f;
}  // namespace

KAEBall::KAEBall(KAGMatch* match) : KAEntity(match) {
  SetTexture(match->BoardTexture("textures\\objects\\ball"), 5.0f);
  SetAngle(90.0f);
  SetSpeed(300.0f);
  SetAngularSpeed(0.0f);
}

KAEBall::~KAEBall() {
  // Unlinks the trail so it no longer points at a destroyed ball.
  if (Trail) Trail->Ball = nullptr;
  Match().Emit({.Kind = KAGMatchEventKind::BallGone, .Source = this});
}

void KAEBall::SetAngularSpeed(float degreesPerSecond) {
  const float limit = Match().Rules.BallMaximumAngularSpeed;
  AngularSpeed = degreesPerSecond;
  KEXMath::Clamp(AngularSpeed, -limit, limit);
}

// Example: travelling at 10 onto a wall with normal 180 gives 190, then d = -10 and angle 170,
// which lies within 90 of the normal and is kept. A result still facing away from the normal is
// flipped to 360 minus the angle.
void KAEBall::Reflect(float normal) {
  Angle += 180.0f;
  KEXMath::NormalizeAngle(Angle);
  const float d = normal - Angle;
  Angle = normal + d;
  KEXMath::NormalizeAngle(Angle);
  if (KEXMath::AngleDistance(normal, Angle) >= 90.0f) {
    Angle = 360.0f - Angle;
    KEXMath::NormalizeAngle(Angle);
  }
}

// Example with limit 20: 10 becomes 20, 350 becomes 340, 170 becomes 160 and 185 becomes 200; a
// zero or negative limit only normalizes.
void KAEBall::ClampSteepness(float limit) {
  KEXMath::NormalizeAngle(Angle);
  if (limit <= 0.0f) return;
  if (Angle < limit) Angle = limit;
  if (Angle > 360.0f - limit) Angle = 360.0f - limit;
  if (Angle > 180.0f - limit && Angle <= 180.0f) Angle = 180.0f - limit;
  if (Angle < 180.0f + limit && Angle >= 180.0f) Angle = 180.0f + limit;
}

void KAEBall::Update() {
  const float dt = Match().FrameTime();
  SpeedUp(dt);
  DecaySpin(dt);
  for (int step = 0; step < kSubSteps; ++step) SubStep(dt);
  AddTrailPoint();
  Match().Emit({.Kind = KAGMatchEventKind::BackgroundSpin, .Strength = AngularSpeed});
  TestGoal();  // last: the ball may remove itself here
}

void KAEBall::SpeedUp(float dt) {
  const TMatchRules& settings = Match().Rules;
  SpeedUpTime += dt;
  // At most one increase per frame, and the remainder carries over: timer 5, time 4.99 plus 0.02
  // raises the speed once and keeps 0.01.
  if (SpeedUpTime >= settings.BallSpeedUpTimer) {
    SpeedUpTime -= settings.BallSpeedUpTimer;
    Speed += settings.BallSpeedUpIncrease;
  }
}

void KAEBall::DecaySpin(float dt) {
  const float decay = Match().Rules.BallAngularSpeedDecrease * dt;
  // Spin moves toward zero without crossing it: spin 30 with a decay of 50 ends at 0, not -20.
  if (AngularSpeed > 0.0f) AngularSpeed = std::max(AngularSpeed - decay, 0.0f);
  if (AngularSpeed < 0.0f) AngularSpeed = std::min(AngularSpeed + decay, 0.0f);
}

void KAEBall::SubStep(float dt) {
  const TMatchRules& settings = Match().Rules;
  // Kept for the paddle crossing test and the crystal normal.
  PreviousPosition = Position;
  Angle += AngularSpeed * dt / kSubSteps;
  // Clamped before the move and again after the collisions, because a reflection can leave a steep
  // angle.
  ClampSteepness(settings.BallSteepestAngle);
  Position = KEXMath::Add2(Position, KEXMath::Scale2(DirectionOf(Angle), dt * Speed / kSubSteps));
  // 0.002 per unit above the start speed: 100 units faster gives 0.2, and 500 or more gives the
  // full 1.
  float blur = (Speed - settings.BallStartSpeed) * 0.002f;
  KEXMath::Clamp(blur, 0.0f, 1.0f);
  Match().Emit({.Kind = KAGMatchEventKind::BlurStrength, .Strength = blur});
  PickUpPowerUp();
  CollideCrystals();
  CollideWalls();
  CollidePaddles();
  ClampSteepness(settings.BallSteepestAngle);
  Emit(dt);
}

void KAEBall::PickUpPowerUp() {
  KAGMatch& match = Match();
  for (int32_t i = match.LastEntity(); i >= 0; --i) {
    KAEntity* entity = match.EntityAt(i);
    // Scans from the end and applies at most one power-up per sub-step, removing it after Apply.
    if (entity == this || entity->Kind != kEntityPowerUp || !entity->Overlaps(*this)) continue;
    static_cast<KAEPowerUp*>(entity)->Apply();
    entity->Remove();
    return;
  }
}

void KAEBall::CollideCrystals() {
  KAGMatch& match = Match();
  for (int32_t i = match.LastEntity(); i >= 0; --i) {
    KAEntity* entity = match.EntityAt(i);
    // Crystals of size 5 or less are passed through.
    if (entity == this || !entity->Solid || entity->Kind != kEntityCrystal || entity->Size <= 5.0f) continue;
    const float dx = Position.x - entity->Position.x;
    const float dy = Position.y - entity->Position.y;
    // Inside when the centre distance is under Size, compared squared so no square root is needed.
    if (dx * dx + dy * dy >= entity->Size * entity->Size) continue;

    // The direction angle of the crystal's surface normal towards where the ball came from.
    const vec2 n = KEXMath::Normalize2(KEXMath::Sub2(PreviousPosition, entity->Position));
    // The clamp keeps Acos inside its domain when rounding puts n.x just beyond plus or minus 1.
    const float radians = static_cast<float>(kmath::Acos(std::clamp(n.x, -1.0f, 1.0f)));
    const float k = static_cast<float>(radians * KEXMath::kRadToDeg);
    // Example: n = (1, 0) gives k = 0 and normal 90; n = (0, -1) gives k = 90 and normal 180.
    const float normal = n.y > 0.0f ? 270.0f - k + 180.0f : k - 90.0f + 180.0f;
    Reflect(normal);
    match.PlaySound("sounds\\crystal2");
    auto* crystal = static_cast<KAECrystal*>(entity);
    crystal->Shatter();
    crystal->Remove();
    // At most one crystal per sub-step.
    return;
  }
}

void KAEBall::CollideWalls() {
  bool hit = false;
  float impactAngle = 0.0f;
  if (Position.y < -board::kWallY) {
    Reflect(0.0f);
    impactAngle = 0.0f;
    hit = true;
  }
  if (Position.y > board::kWallY) {
    Reflect(180.0f);
    impactAngle = 180.0f;
    hit = true;
  }
  // The clamp puts the ball back inside, so the next sub-step does not reflect it off the same
  // wall again.
  KEXMath::Clamp(Position.y, -board::kWallY, board::kWallY);
  if (hit) Impact(Position, kImpactWall, impactAngle);
}

void KAEBall::CollidePaddles() {
  KAGMatch& match = Match();
  const TMatchRules& settings = match.Rules;
  for (int32_t i = 0; i <= match.LastEntity(); ++i) {
    KAEntity* entity = match.EntityAt(i);
    if (entity->Kind != kEntityPaddle) continue;
    auto* paddle = static_cast<KAEPaddle*>(entity);
    if (std::fabs(Position.y - paddle->Position.y) >= board::kPaddleReach) continue;
    bool hit;
    if (paddle->Position.x < 0.0f) {
      const float line = paddle->Position.x + 5.0f;
      hit = Position.x <= line && PreviousPosition.x > line;
    } else {
      const float line = paddle->Position.x - 5.0f;
      hit = Position.x >= line && PreviousPosition.x < line;
    }
    if (!hit) continue;

    // The deviation grows with the distance from the paddle centre and is inverted while concave
    // is on: a deviation of 2 at 10 units above the centre gives d = 20, so player 1 reflects
    // about 70.
    float d = settings.HitZoneAngleDeviation * (Position.y - paddle->Position.y);
    if (match.ConcaveActive()) d = -d;
    // Kept for the own-goal test in TestGoal.
    LastHitter = paddle->Player;
    float impactAngle;
    if (paddle->Player == 1) {
      // Placed 1 unit beyond the hit line, so the next sub-step cannot count a second crossing.
      Position.x = paddle->Position.x + 6.0f;
      Reflect(90.0f - d);
      impactAngle = 0.0f;
    } else {
      Position.x = paddle->Position.x - 6.0f;
      Reflect(270.0f + d);
      impactAngle = 180.0f;
    }
    Impact(paddle->Position, kImpactPaddle, impactAngle);
    match.Emit({.Kind = KAGMatchEventKind::Rumble,
                .Player = paddle->Player,
                .Strength = kHitRumble,
                .Seconds = kHitRumbleSeconds});
    // Adds the paddle's motion as spin, limited by SetAngularSpeed.
    SetAngularSpeed(AngularSpeed + settings.TopSpinIntensity * paddle->FrameVelocity());
    ClampSteepness(settings.BallSteepestAngleHitPaddle);
  }
}

void KAEBall::Emit(float dt) {
  // The emission clock belongs to the simulation; the bursts themselves are only shown.
  EmitTime += dt * kEmitRate;
  int32_t bursts = 0;
  // Whole intervals become bursts and the rest carries over: 0.045 gives 2 bursts and leaves
  // 0.005.
  while (EmitTime > kEmitInterval) {
    EmitTime -= kEmitInterval;
    ++bursts;
  }
  const KAGMatchEventKind kind = Match().FlowerActive() ? KAGMatchEventKind::Flowers : KAGMatchEventKind::Sparks;
  // Sent every sub-step, even with a count of 0.
  Match().Emit({.Kind = kind, .Count = bursts, .Strength = AngularSpeed, .Position = Position, .Source = this});
}

void KAEBall::Impact(vec2 position, int32_t kind, float angle) {
  KAGMatch& match = Match();
  const bool concave = match.ConcaveActive();
  // With concave on, a paddle flash is turned around and moved: angle 0 becomes 180 and moves +25,
  // while 180 becomes 0 and moves -25.
  if (concave && kind == kImpactPaddle) {
    angle = 180.0f - angle;
    position.x += angle == 180.0f ? 25.0f : -25.0f;
  }
  auto* impact = static_cast<KAEImpact*>(match.CreateEntity(kEntityImpact));
  impact->SetPosition(position);
  impact->SetRotation(angle);
  impact->SetImpactKind(kind);
  impact->SetConcave(concave);
  match.PlaySound(kind == kImpactWall ? "sounds\\wallimpact" : "sounds\\paddleimpact");

  // A wall hit spends one of the match's wall crystals, while any remain and the ball is not
  // outside, to grow a crystal at the ball.
  if (kind == kImpactWall && match.WallCrystals > 0 && !IsOutside()) {
    match.WallCrystals -= 1;
    auto* crystal = static_cast<KAECrystal*>(match.CreateEntity(kEntityCrystal));
    crystal->SetPosition(Position);
    crystal->SetRotation(match.Random().Float(0.0f, 360.0f));
    crystal->StartGrowth(4.0f, 15.0f, 5.0f);
    match.PlaySound("sounds\\crystal1");
  }
  // A point at each impact makes the trail bend where the ball struck.
  AddTrailPoint();
}

void KAEBall::AddTrailPoint() {
  // The trail is created on first use and linked back to the ball.
  if (!Trail) {
    Trail = static_cast<KAETrail*>(Match().CreateEntity(kEntityTrail));
    Trail->Ball = this;
  }
  Trail->AddPoint(Position);
}

void KAEBall::TestGoal() {
  int32_t scorer;
  // Past -kGoalX player 2 scores; past kGoalX player 1 scores.
  if (Position.x < -board::kGoalX) {
    scorer = 2;
  } else if (Position.x > board::kGoalX) {
    scorer = 1;
  } else {
    return;
  }
  // A ball that no paddle of the scorer touched last is an own goal of the other side.
  Match().ScoreGoal(scorer, scorer != LastHitter);
  Remove();
}

// Written after the base entity's fields, in the same order LoadState reads them; changing one
// order alone breaks every saved state.
void KAEBall::SaveState(KAGStateBuffer& state) const {
  KAEntity::SaveState(state);
  state.PutFloat(Angle);
  state.PutFloat(Speed);
  state.PutFloat(SpeedUpTime);
  state.PutFloat(AngularSpeed);
  state.PutFloat(PreviousPosition.x);
  state.PutFloat(PreviousPosition.y);
  state.Put(LastHitter);
  state.PutFloat(EmitTime);
}

void KAEBall::LoadState(KAGStateBuffer& state) {
  KAEntity::LoadState(state);
  Angle = state.GetFloat();
  Speed = state.GetFloat();
  SpeedUpTime = state.GetFloat();
  AngularSpeed = state.GetFloat();
  PreviousPosition.x = state.GetFloat();
  PreviousPosition.y = state.GetFloat();
  LastHitter = state.Get<int32_t>();
  EmitTime = state.GetFloat();
  // Each step emits once per interval of this clock: a huge value would hold the game for ages.
  if (!(EmitTime >= 0.0f && EmitTime < 1.0f)) state.Fail();
}
