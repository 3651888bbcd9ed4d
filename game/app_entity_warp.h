#pragma once
// A warp: one of the fading rings that mark a serve.
#include "game/app_entity_main.h"

class KAEWarp : public KAEntity {
 public:
  explicit KAEWarp(KAGMatch* match);

  void SetRing(float opacity, float size) {
    Alpha = opacity;
    Size = size;
  }
  void Update() override;
};
