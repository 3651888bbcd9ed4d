#pragma once
// An impact flash where the ball struck a wall or a paddle.
#include "game/app_entity_main.h"

class KAEImpact : public KAEntity {
 public:
  explicit KAEImpact(KAGMatch* match);

  // 0 wall, 1 paddle; sets the flash image and size of the kind.
  void SetImpactKind(int32_t kind);
  void SetConcave(bool concave) { Concave = concave; }
  void Update() override;
  void SaveState(KAGStateBuffer& state) const override;
  void LoadState(KAGStateBuffer& state) override;

  bool Concave = false;
  int32_t ImpactKind = 0;
};
