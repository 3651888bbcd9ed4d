/*
 * A serve ring that fades by one opacity unit per second while widening 20 per second, removing
 * itself once invisible.
 */
#include "game/app_entity_warp.h"

#include "game/app_game_match.h"

KAEWarp::KAEWarp(KAGMatch* match) : KAEntity(match) {
  SetTexture(match->BoardTexture("textures\\objects\\warp"), 20.0f);
  SetBlend(1, 0.4f);
}

void KAEWarp::Update() {
  const float dt = Match().FrameTime();
  Alpha -= dt;
  Size += 20.0f * dt;
  if (Alpha <= 0.0f) Remove();
}
