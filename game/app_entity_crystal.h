#pragma once
// A crystal: grows to its size, sprouts smaller crystals around itself and shatters when hit.
#include "game/app_entity_main.h"

class KAECrystal : public KAEntity {
 public:
  explicit KAECrystal(KAGMatch* match);

  void StartGrowth(float initialSize, float maxSize, float growthRate);
  // Bursts the crystal into shards; the caller removes it afterwards.
  void Shatter();
  // Tries to place a child crystal at an offset read in this crystal's turned frame, in sizes.
  void SproutAt(vec2 offset);
  void Update() override;
  // Drawn turned the other way, a fifth larger, and growing out of its parent while it sprouts.
  void Draw() override;
  float GetRadius() const override { return 0.8f * MaxSize; }
  void SaveState(KAGStateBuffer& state) const override;
  void LoadState(KAGStateBuffer& state) override;

  float GrowthRate = 0.0f;
  float MaxSize = 0.0f;
  bool Grown = false;
  float SproutTime = 0.0f;
  vec2 ParentDirection;
  int32_t Sprouts = 0;

 private:
  void Grow(float dt);
  void Sprout(float dt);
};
