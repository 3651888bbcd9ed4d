/*
 * Grows a crystal to MaxSize, then runs a sprouting clock at the growth rate that, every ten
 * units, tries to place a child 1.75 sizes away in a random direction. Children get nine tenths of
 * the parent's MaxSize and the same growth rate, so each generation is smaller until sprouting
 * stops. StartGrowth must run before the first Update.
 */
#include "game/app_entity_crystal.h"

#include "engine/math/kex_math.h"
#include "engine/math/math_random.h"
#include "game/app_game_match.h"
#include "game/app_game_state.h"

namespace {
constexpr float kSproutClock = 10.0f;     // sprouting clock units between attempts
constexpr int32_t kMaxSprouts = 10;       // attempts per crystal
constexpr float kSproutDistance = 1.75f;  // in sizes of the parent
constexpr float kChildShrink = 0.9f;      // maximum size of a child against its parent
constexpr float kSmallestChild = 8.0f;    // children below this maximum size never grow
}  // namespace

KAECrystal::KAECrystal(KAGMatch* match) : KAEntity(match) {
  SetSolid(true);
  SetTexture(match->BoardTexture("textures\\objects\\crystal"), 20.0f);
  SetBlend(2, 1.0f);
  ParentDirection = {0.0f, 0.0f};
}

void KAECrystal::StartGrowth(float initialSize, float maxSize, float growthRate) {
  Size = initialSize;
  MaxSize = maxSize;
  GrowthRate = growthRate;
  Grown = false;
  SproutTime = 0.0f;
  Sprouts = 0;
}

void KAECrystal::Update() {
  const float dt = Match().FrameTime();
  if (Grown) {
    Sprout(dt);
  } else {
    Grow(dt);
  }
}

void KAECrystal::Grow(float dt) {
  // Overshoot on the last frame is cut back to MaxSize; e.g. rate 5 from 0 to 20 takes four
  // seconds.
  Size += GrowthRate * dt;
  if (Size >= MaxSize) {
    Grown = true;
    Size = MaxSize;
  }
}

void KAECrystal::Sprout(float dt) {
  SproutTime += GrowthRate * dt;
  // The clock must pass 10, not just reach it; once ten attempts are spent the crystal only idles.
  if (SproutTime <= kSproutClock || Sprouts >= kMaxSprouts) return;
  Sprouts += 1;  // an attempt counts whether or not a crystal results
  SproutTime = 0.0f;
  const float a = Match().Random().Float(0.0f, 360.0f);
  SproutAt({KEXMath::SinDeg(a) * kSproutDistance, KEXMath::CosDeg(a) * kSproutDistance});
}

void KAECrystal::SproutAt(vec2 offset) {
  const float childMax = kChildShrink * MaxSize;
  // E.g. MaxSize 20 gives children of 18, 16.2 and so on down to 8.61, whose child of 7.75 is
  // refused.
  if (childMax < kSmallestChild) return;
  const vec2 w = KEXMath::Scale2(DirectionOf(Rotation), Size);
  const vec2 p = {w.y, -w.x};
  // w and p both have length Size and are perpendicular, so an offset of length 1.75 lands 1.75
  // Size from the centre.
  const vec2 q = KEXMath::Add2(Position, KEXMath::Add2(KEXMath::Scale2(w, offset.y), KEXMath::Scale2(p, offset.x)));

  // Test the place with this crystal's own radius by moving it there for a moment.
  const vec2 home = Position;
  Position = q;
  // OverlapsSolid skips this entity itself, and the test uses this crystal's radius of 0.8 MaxSize
  // rather than the child's.
  const bool blocked = OverlapsSolid() || IsOutside();
  Position = home;
  if (blocked) return;

  auto* child = static_cast<KAECrystal*>(Match().CreateEntity(kEntityCrystal));
  child->SetPosition(q);
  child->SetRotation(Match().Random().Float(0.0f, 360.0f));
  child->StartGrowth(0.0f, childMax, GrowthRate);
  // Computed with Position restored, so it points from the child to the parent; Draw slides a
  // growing child out of the parent along it.
  child->ParentDirection = KEXMath::Normalize2(KEXMath::Sub2(Position, q));
}

void KAECrystal::Shatter() {
  Match().Emit({.Kind = KAGMatchEventKind::Shards, .Position = Position});
}

void KAECrystal::Draw() {
  vec2 position = Position;
  if (!Grown) {
    position.x += ParentDirection.x * (MaxSize - Size);
    position.y += ParentDirection.y * (MaxSize - Size);
  }
  DrawSquare(position, 360.0f - Rotation, Size * 1.2f, FlipX);
}

// The field order must match LoadState.
void KAECrystal::SaveState(KAGStateBuffer& state) const {
  KAEntity::SaveState(state);
  state.PutFloat(GrowthRate);
  state.PutFloat(MaxSize);
  state.Put<uint8_t>(Grown);
  state.PutFloat(SproutTime);
  state.PutFloat(ParentDirection.x);
  state.PutFloat(ParentDirection.y);
  state.Put(Sprouts);
}

void KAECrystal::LoadState(KAGStateBuffer& state) {
  KAEntity::LoadState(state);
  GrowthRate = state.GetFloat();
  MaxSize = state.GetFloat();
  Grown = state.GetBool();
  SproutTime = state.GetFloat();
  ParentDirection.x = state.GetFloat();
  ParentDirection.y = state.GetFloat();
  Sprouts = state.Get<int32_t>();
}
