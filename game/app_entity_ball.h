#pragma once
// The ball: twenty sub-steps per frame, speed-up, spin, bounces, pickups, emission and the goal test.
#include "game/app_entity_main.h"

class KAETrail;

// What the ball struck, for its impact flash and sound.
enum KAImpactKind : int32_t { kImpactWall = 0, kImpactPaddle = 1 };

class KAEBall : public KAEntity {
 public:
  explicit KAEBall(KAGMatch* match);
  ~KAEBall() override;

  void SetAngle(float degrees) { Angle = degrees; }
  void SetSpeed(float speed) { Speed = speed; }
  // Stores the spin clamped to +-BallMaximumAngularSpeed.
  void SetAngularSpeed(float degreesPerSecond);

  // Mirrors the direction of travel about a surface normal (a direction angle).
  void Reflect(float normal);
  // Keeps the direction at least `limit` degrees away from straight down and straight up.
  void ClampSteepness(float limit);

  void Update() override;
  void SaveState(KAGStateBuffer& state) const override;
  void LoadState(KAGStateBuffer& state) override;

  float Angle = 90.0f;
  float Speed = 300.0f;
  float SpeedUpTime = 0.0f;
  float AngularSpeed = 0.0f;
  vec2 PreviousPosition;
  int32_t LastHitter = -1;
  float EmitTime = 0.0f;
  KAETrail* Trail = nullptr;

 private:
  void SpeedUp(float dt);
  void DecaySpin(float dt);
  void SubStep(float dt);
  void PickUpPowerUp();
  void CollideCrystals();
  void CollideWalls();
  void CollidePaddles();
  void Emit(float dt);
  void Impact(vec2 position, int32_t kind, float angle);
  void AddTrailPoint();
  void TestGoal();
};
