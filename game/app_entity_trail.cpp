#include "game/app_entity_trail.h"

#include <algorithm>

#include "engine/math/kex_math.h"
#include "game/app_entity_ball.h"
#include "game/app_game_main.h"

namespace {
constexpr float kHalfWidth = 4.0f;
}  // namespace

KAETrail::KAETrail(KAGame* game) : KAEntity(game) {}

KAETrail::~KAETrail() {
  if (Ball) Ball->Trail = nullptr;
}

void KAETrail::AddPoint(vec2 point) {
  const vec2 previous = Segments.empty() ? point : Segments.back().Point;
  const vec2 d = KEXMath::ScaleToLength(KEXMath::Sub2(point, previous), kHalfWidth);
  const vec2 n = {d.y, -d.x};
  Segments.push_back({point, KEXMath::Add2(point, n), KEXMath::Sub2(point, n), 1.0f});
}

void KAETrail::Update() {
  const float dt = Game().FrameTime();
  for (KAETElement& segment : Segments) segment.Life -= dt;
  std::erase_if(Segments, [](const KAETElement& segment) { return !(segment.Life > 0.0f); });
  if (Segments.empty()) Remove();
}
