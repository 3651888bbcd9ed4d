#pragma once
// The busiest play frame, shared by the render benchmark and the picture checks: the board in play
// under the mosaic pass with twenty grown crystals and some 300 sparks; the board stands still while
// the renderer draws it (the blur's ghosts are kept at full strength by the caller).
#include "engine/math/math_random.h"
#include "game/app_entity_crystal.h"
#include "game/app_entity_main.h"
#include "game/app_game_main.h"
#include "game/app_particle_main.h"
#include "game/app_particle_part.h"

namespace karom_test {

inline constexpr int kBusiestCrystals = 20;
inline constexpr int kBusiestSparkBursts = 75;  // four sparks each

inline void PlantCrystals(KAGame& game) {
  int crystals = 0;
  for (int32_t i = 0; i <= game.LastEntity(); ++i) crystals += game.EntityAt(i)->Kind == kEntityCrystal ? 1 : 0;
  for (int i = 0; crystals < kBusiestCrystals; ++i, ++crystals) {
    auto* crystal = static_cast<KAECrystal*>(game.CreateEntity(kEntityCrystal));
    crystal->SetPosition({-150.0f + 75.0f * static_cast<float>(i % 5), -120.0f + 80.0f * static_cast<float>(i / 5)});
    crystal->StartGrowth(15.0f, 15.0f, 5.0f);
    crystal->Grown = true;
  }
}

inline int SparkCount(const KAGame& game) {
  int parts = 0;
  for (int32_t i = 0; i <= game.LastParticle(); ++i) parts += game.ParticleAt(i)->LastPart() + 1;
  return parts;
}

inline void SetUpBusiestFrame(KAGame& game) {
  if (game.State != kStatePlay) game.SetState(kStatePlay);
  game.Paused = false;
  game.FlowerTime = 0.0f;
  game.SlowMotionTime = 0.0f;
  game.MosaicTime = 1000.0f;
  PlantCrystals(game);
  auto* sparks = static_cast<KAPBallSparks*>(game.CreateParticle(kParticleBallSparks));
  for (int i = 0; i < kBusiestSparkBursts; ++i) {
    sparks->Burst({KMRandom::RandomFloat(-200.0f, 200.0f), KMRandom::RandomFloat(-170.0f, 170.0f)},
                  KMRandom::RandomFloat(-300.0f, 300.0f));
  }
}

}  // namespace karom_test
