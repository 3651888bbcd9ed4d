#pragma once
// The ball's trail: a strip of points that fade out within a second.
#include <vector>

#include "game/app_entity_main.h"

class KAEBall;

// One point of the trail with its two edge points.
struct KAETElement {
  vec2 Point;
  vec2 Left;
  vec2 Right;
  float Life = 1.0f;
};

class KAETrail : public KAEntity {
 public:
  explicit KAETrail(KAGMatch* match);
  // Lets its ball know that the trail is gone.
  ~KAETrail() override;

  void AddPoint(vec2 point);
  void Update() override;
  // One additive strip from the newest point to the oldest, each pixel lit once.
  void Draw() override;
  void SaveState(KAGStateBuffer& state) const override;
  void LoadState(KAGStateBuffer& state) override;

  // Kept in order from the oldest to the newest point.
  std::vector<KAETElement> Segments;
  // The ball that feeds this trail, or none once the ball is gone; not owned.
  KAEBall* Ball = nullptr;
};
