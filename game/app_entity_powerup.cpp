/*
 * A collectable that picks a weighted random kind and place on construction, applies that kind's
 * effect to the match when Apply is called, and draws its icon inside a wobbling frame. The bomb
 * kind shatters and removes every crystal instead of starting a timer.
 */
#include "game/app_entity_powerup.h"

#include "game/app_entity_crystal.h"
#include "game/app_game_match.h"
#include "game/app_game_state.h"
#include <GL/gl.h>
#include "engine/gl/gl_main.h"
#include "engine/gl2d/gl_2D.h"
#include "engine/math/kex_math.h"

namespace {
constexpr float kAppearRange = 100.0f;  // power-ups appear within this distance of the centre on each axis
}  // namespace

KAEPowerUp::KAEPowerUp(KAGMatch* match) : KAEntity(match) {
  SetTexture(nullptr, 20.0f);
  SetBlend(1, 1.0f);
  // The kind, x and y draws consume the match's random sequence in this order, so reordering them
  // changes what a given sequence yields.
  SetKind(KindOfDraw(match->Random().Int(0, 9)));
  match->PlaySound("sounds\\powerup_appears");
  SetFlipY(true);
  Position.x = match->Random().Float(-kAppearRange, kAppearRange);
  Position.y = match->Random().Float(-kAppearRange, kAppearRange);
  match->Emit({.Kind = KAGMatchEventKind::PowerUpAppears, .Position = Position});
}

int32_t KAEPowerUp::KindOfDraw(int32_t draw) {
  static constexpr int32_t kKinds[10] = {
      kPowerUpWallCrystals, kPowerUpWallCrystals, kPowerUpConcave, kPowerUpConcave, kPowerUpMosaic,
      kPowerUpMosaic,       kPowerUpFlower,       kPowerUpFlower,  kPowerUpSlowMotion, kPowerUpBomb};
  // The draw indexes the table directly, so it must lie in 0 to 9.
  return kKinds[draw];
}

const char* KAEPowerUp::IconOf(int32_t kind) {
  static constexpr const char* kIcons[6] = {
      "textures\\objects\\icon_chess",   "textures\\objects\\icon_flower",  "textures\\objects\\icon_hourglass",
      "textures\\objects\\icon_crystal", "textures\\objects\\icon_concave", "textures\\objects\\icon_bomb"};
  // Kinds outside 0 to 5 give null, and SetKind then keeps the previous texture.
  return kind >= 0 && kind <= kPowerUpBomb ? kIcons[kind] : nullptr;
}

void KAEPowerUp::SetKind(int32_t kind) {
  PowerUpKind = kind;
  if (const char* icon = IconOf(kind)) Texture = Match().BoardTexture(icon);
}

void KAEPowerUp::Apply() {
  KAGMatch& match = Match();
  // A collected effect starts over at its full duration; durations never add up.
  switch (PowerUpKind) {
    case kPowerUpMosaic: match.MosaicTime = 5.0f; break;
    case kPowerUpFlower: match.FlowerTime = 7.0f; break;
    case kPowerUpSlowMotion: match.SlowMotionTime = 4.0f; break;
    // A flag, not a timer, unlike the other effects.
    case kPowerUpWallCrystals: match.WallCrystals = 1; break;
    case kPowerUpConcave: match.ConcaveTime = 10.0f; break;
    case kPowerUpBomb: Bomb(); break;
    default: break;
  }
  match.PlaySound("sounds\\pickup");
}

void KAEPowerUp::Bomb() {
  KAGMatch& match = Match();
  for (int32_t i = match.LastEntity(); i >= 0; --i) {
    // Each Remove may shorten the list, so indices past its current end are skipped.
    if (i > match.LastEntity()) continue;
    KAEntity* entity = match.EntityAt(i);
    if (entity->Kind != kEntityCrystal) continue;
    auto* crystal = static_cast<KAECrystal*>(entity);
    crystal->Shatter();
    crystal->Remove();
  }
}

void KAEPowerUp::Draw() {
  KAEntity::Draw();
  if (FrameImage == nullptr) FrameImage = Match().BoardTexture("textures\\objects\\icon");
  // One wobble cycle per 0.9 units of StateTime, stretching one axis by up to 5% while squeezing
  // the other.
  const float wobble = KEXMath::SinDeg(Match().StateTime * 400.0f) * 0.05f;
  glPushMatrix();
  glTranslatef(Position.x, Position.y, 0.0f);
  glScalef(1.0f + wobble, 1.0f - wobble, 1.0f);
  kexgl()->System2D->DrawSprite(FrameImage, 2, {1.0f, 1.0f, 1.0f}, 0.5f, 0, 0, 1.0f, 1.0f, 0.0f, 0.0f, 23.0f);
  glPopMatrix();
}

void KAEPowerUp::SaveState(KAGStateBuffer& state) const {
  KAEntity::SaveState(state);
  state.Put(PowerUpKind);
}

void KAEPowerUp::LoadState(KAGStateBuffer& state) {
  KAEntity::LoadState(state);
  const int32_t kind = state.Get<int32_t>();
  // A kind that fails the check still reaches SetKind, where IconOf gives null and the texture
  // stays unchanged.
  if (kind < kPowerUpMosaic || kind > kPowerUpBomb) state.Fail();
  SetKind(kind);
}
