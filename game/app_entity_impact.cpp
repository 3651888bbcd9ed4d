#include "game/app_entity_impact.h"

#include "game/app_entity_ball.h"
#include "game/app_game_match.h"
#include "game/app_game_state.h"

KAEImpact::KAEImpact(KAGMatch* match) : KAEntity(match) { SetBlend(2, 1.0f); }

void KAEImpact::SetImpactKind(int32_t kind) {
  ImpactKind = kind;
  if (kind == kImpactWall) SetTexture(Match().BoardTexture("textures\\objects\\wallimpact"), 30.0f);
  if (kind == kImpactPaddle) SetTexture(Match().BoardTexture("textures\\objects\\paddleimpact"), 40.0f);
}

void KAEImpact::Update() {
  const float dt = Match().FrameTime();
  if (ImpactKind == kImpactPaddle) {
    // Paddle flashes drift towards the board centre, also when drawn turned under concave paddles.
    const bool towardsRight = (Rotation == 0.0f && !Concave) || (Rotation == 180.0f && Concave);
    Position.x += towardsRight ? 10.0f * dt : -10.0f * dt;
  }
  Alpha -= 3.0f * dt;
  Size += 20.0f * dt;
  if (Alpha <= 0.0f) Remove();
}

void KAEImpact::SaveState(KAGStateBuffer& state) const {
  KAEntity::SaveState(state);
  state.Put<uint8_t>(Concave);
  state.Put(ImpactKind);
}

void KAEImpact::LoadState(KAGStateBuffer& state) {
  KAEntity::LoadState(state);
  Concave = state.GetBool();
  const int32_t kind = state.Get<int32_t>();
  if (kind != kImpactWall && kind != kImpactPaddle) state.Fail();
  const float size = Size;  // the kind sets its own image size; the saved one is further on
  SetImpactKind(kind);
  Size = size;
}
