#pragma once
// A paddle: steered by a human side's drive or the computer's rule, sliding during slow motion.
#include "game/app_entity_main.h"
#include "game/app_game_difficulty.h"

class KAEBall;
class KAGPlayer;

class KAEPaddle : public KAEntity {
 public:
  explicit KAEPaddle(KAGMatch* match);

  void SetPlayer(int32_t number);
  // One frame of drive at a signed speed in units per second.
  void Move(float speed);
  void Update() override;
  // Draws the square mirrored the other way while concave paddles are shown.
  void Draw() override;
  void SaveState(KAGStateBuffer& state) const override;
  void LoadState(KAGStateBuffer& state) override;
  // The paddle's vertical travel during its last update, per second.
  float FrameVelocity() const;

  int32_t Player = -1;
  float FrameStartY = 0.0f;
  float SlideSpeed = 0.0f;
  // What the computer sees of the ball at the Easy and Normal levels.
  KAGBallSight Sight;

 private:
  void Slide(float dt);
  void Steer();
  void Follow();
  void FollowClassic(float target);
  void FollowLikeAPerson(const KAEBall* ball, const TDifficultyProfile& profile);
  const KAEBall* LastBall() const;
  KAGPlayer* Record() const;
};
