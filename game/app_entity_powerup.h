#pragma once
// A power-up: appears at a random place and starts its effect when the ball collects it.
#include "game/app_entity_main.h"

enum KAPowerUpKind : int32_t {
  kPowerUpMosaic = 0,
  kPowerUpFlower = 1,
  kPowerUpSlowMotion = 2,
  kPowerUpWallCrystals = 3,
  kPowerUpConcave = 4,
  kPowerUpBomb = 5,
};

class KAEPowerUp : public KAEntity {
 public:
  // Draws its kind and place, plays its sound and bursts its appearance.
  explicit KAEPowerUp(KAGMatch* match);

  void SetKind(int32_t kind);
  // Starts the effect of the kind; the ball removes the power-up afterwards.
  void Apply();

  // Icon resource names by kind.
  static const char* IconOf(int32_t kind);
  // The kind for a draw of RandomInt(0, 9): weights 2, 2, 1, 2, 2, 1 in ten for kinds 0 ... 5.
  static int32_t KindOfDraw(int32_t draw);

  // The icon and a frame that wobbles with the state time.
  void Draw() override;
  void SaveState(KAGStateBuffer& state) const override;
  void LoadState(KAGStateBuffer& state) override;

  int32_t PowerUpKind = 0;
  // The frame image, looked up once; not owned.
  KRTexture* FrameImage = nullptr;

 private:
  void Bomb();
};
