/*
 * Runs the particle emitters. Each emitter owns a list of parts: a subclass's Burst adds parts
 * around a point with randomly drawn positions, sizes, rotations and motions. Update steps every
 * part, and the shard, power-up and flower emitters then remove themselves through the game once
 * their list is empty, while the sparks only step their parts. Draw sends all parts as one batch
 * of quads under the emitter's texture, blend mode, position and scale.
 */
#include "game/app_particle_main.h"

#include "engine/math/kex_math.h"
#include "engine/math/math_random.h"
#include "engine/services/resource_list.h"
#include "game/app_game_main.h"
#include "game/app_particle_part.h"
#include <GL/gl.h>
#include "engine/gl/gl_main.h"
#include "engine/gl2d/gl_2D.h"
#include "engine/gl/gl_materialengine.h"

namespace {
// Every random draw in this file goes through this helper, so each burst draws only from the
// cosmetic generator.
float R(float lo, float hi) { return KMRandom::CosmeticFloat(lo, hi); }
constexpr vec3 kNoColorChange = {0.0f, 0.0f, 0.0f};

// p moved by up to spread on each axis.
vec2 Scattered(vec2 p, float spread) {
  // The draws sit in separate statements so x always takes the first random number and y the
  // second; as arguments of one call their order would be unspecified.
  const float x = p.x + R(-spread, spread);
  const float y = p.y + R(-spread, spread);
  return {x, y};
}

// A direction drawn in [-1, 1) per axis (not normalised), times a speed drawn in [lo, hi).
vec2 RandomVelocity(float lo, float hi) {
  const float vx = R(-1.0f, 1.0f);
  const float vy = R(-1.0f, 1.0f);
  // The length is not fixed: the direction (1, -1) drawn with a speed of 40 gives a velocity about
  // 56.6 long.
  return KEXMath::Scale2({vx, vy}, R(lo, hi));
}
}  // namespace

KAParticle::KAParticle(KAGame* game, TBuildSite site)
    : KEXObject(game, "Particle", ConstructorSite(site)), game_(game) {
  Parts = new KRList(this, false, true, true);
  // Parts come and go every frame; a list that gave back its storage whenever its count crossed a
  // multiple of the growth step would allocate again a few frames later.
  Parts->SetShrink(false);
}

KAParticle::~KAParticle() {
  delete Parts;  // destroys the parts before the object base would free them a second time
  Parts = nullptr;
}

// The part is created with this emitter as its parent and appended last; callers set its alpha and
// motion afterwards.
KAPPart* KAParticle::AddPart(int32_t partKind, vec2 position, float scale, float rotation) {
  auto* part = new KAPPart(this);
  part->PartKind = partKind;
  part->Position = position;
  part->Scale = scale;
  part->Rotation = rotation;
  Parts->Add(part);
  return part;
}

int32_t KAParticle::LastPart() const { return Parts->LastIndex(); }

KAPPart* KAParticle::PartAt(int32_t index) const { return static_cast<KAPPart*>(Parts->GetItem(index)); }

void KAParticle::UpdateParts() {
  // Walks from the end so that deleting the current part leaves the indices still to visit
  // unchanged.
  for (int32_t i = LastPart(); i >= 0; --i) {
    // If parts were deleted during the pass, i can lie past the new last index; such an index is
    // skipped instead of read.
    if (i > LastPart()) continue;
    PartAt(i)->Update();
  }
}

void KAParticle::RemoveIfEmpty() {
  // LastPart is -1 for an empty list; this may destroy the emitter, so callers do nothing with it
  // afterwards.
  if (LastPart() < 0) Game().RemoveParticle(this);
}

void KAParticle::RemovePart(KAPPart* part) { Parts->Delete(part); }

KAPBallSparks::KAPBallSparks(KAGame* game) : KAParticle(game) {
  SetTexture(game->BoardTexture(kParticleTextureNames[0]), 1.0f);
  SetBlendMode(1);
}

void KAPBallSparks::Burst(vec2 p, float spin) {
  for (int i = 0; i < 4; ++i) {
    KAPPart* part = AddPart(0, p, 10.0f, R(0.0f, 360.0f));
    part->SetAlpha(0.1f);
    part->SetMotion({0.0f, 0.0f}, kNoColorChange, spin, 0.0f, -0.05f);
    part->SetDrift(0.0f, 70.0f);
  }
}

KAPCrystalShards::KAPCrystalShards(KAGame* game) : KAParticle(game) {
  SetTexture(nullptr, 1.0f);
  SetBlendMode(2);
}

void KAPCrystalShards::Burst(vec2 p, int32_t image) {
  // The valid images are 1 to 5, the shard entries of the table. Image 3 takes "shard3", while 0
  // (the sparks) or 6 leave the shards untextured.
  const bool known = image >= 1 && image < static_cast<int32_t>(kParticleTextureNames.size());
  Texture = known ? Game().BoardTexture(kParticleTextureNames[image]) : nullptr;
  for (int i = 0; i < 9; ++i) {
    const vec2 position = Scattered(p, 15.0f);
    const float scale = R(3.0f, 10.0f);
    const float rho = R(0.0f, 360.0f);
    KAPPart* part = AddPart(0, position, scale, rho);
    part->SetAlpha(1.0f);
    // The velocity points along the shard's own rotation: rho 90 gives the direction (1, 0), then
    // times a speed in [10, 60).
    const vec2 velocity = KEXMath::Scale2({KEXMath::SinDeg(rho), KEXMath::CosDeg(rho)}, R(10.0f, 60.0f));
    const float rotationSpeed = R(-400.0f, 400.0f);
    part->SetMotion(velocity, kNoColorChange, rotationSpeed, 0.0f, -0.6f);
  }
}

void KAPCrystalShards::Update() {
  UpdateParts();
  RemoveIfEmpty();  // may destroy this emitter: last step
}

KAPPowerUpAppears::KAPPowerUpAppears(KAGame* game) : KAParticle(game) {
  SetTexture(game->BoardTexture("textures\\objects\\icon"), 1.0f);
  SetBlendMode(1);
}

void KAPPowerUpAppears::Burst(vec2 p) {
  for (int i = 0; i < 26; ++i) {
    const vec2 position = Scattered(p, 10.0f);
    const float scale = R(8.0f, 15.0f);
    KAPPart* part = AddPart(0, position, scale, 180.0f);
    part->SetAlpha(1.0f);
    part->SetMotion(RandomVelocity(30.0f, 60.0f), kNoColorChange, 0.0f, -10.0f, 0.0f);
  }
}

void KAPPowerUpAppears::Update() {
  UpdateParts();
  RemoveIfEmpty();  // may destroy this emitter: last step
}

KAPFlowers::KAPFlowers(KAGame* game) : KAParticle(game) {
  SetTexture(game->BoardTexture("textures\\objects\\flower"), 1.0f);
  SetBlendMode(2);
}

void KAPFlowers::Burst(vec2 p) {
  for (int i = 0; i < 3; ++i) {
    const vec2 position = Scattered(p, 8.0f);
    const float scale = R(1.0f, 2.0f);
    const float rotation = R(0.0f, 360.0f);
    KAPPart* part = AddPart(0, position, scale, rotation);
    part->SetAlpha(1.0f);
    part->SetMotion(RandomVelocity(4.0f, 15.0f), kNoColorChange, 0.0f, 4.0f, -0.1f);
  }
}

void KAPFlowers::Update() {
  // Flowers grow for 1.6 s, fade slowly, and fade fast after 3.4 s.
  for (int32_t i = 0; i <= LastPart(); ++i) {
    KAPPart* part = PartAt(i);
    // These speeds are set before UpdateParts, so they already hold for this frame's step.
    if (part->Age > 1.6f) part->ScaleSpeed = 0.0f;
    if (part->Age > 3.4f) part->AlphaSpeed = -1.0f;
  }
  UpdateParts();
  RemoveIfEmpty();  // may destroy this emitter: last step
}

void KAParticle::Draw() {
  // The push and pop keep the emitter's translation and scale from reaching anything drawn after
  // it.
  glPushMatrix();
  GLMaterialEngine* materials = kexgl()->MaterialEngine;
  materials->Reset();
  materials->AddTexture(Texture);
  materials->SetBlend(BlendMode, {1.0f, 1.0f, 1.0f}, 1.0f);
  materials->Apply();
  glTranslatef(Position.x, Position.y, 0.0f);
  glScalef(Scale, Scale, 1.0f);
  GL_2DSystem* system2D = kexgl()->System2D;
  system2D->BeginQuads(true);
  for (int32_t i = 0; i <= LastPart(); ++i) PartAt(i)->AddTo(*system2D);
  system2D->EndQuads();
  glPopMatrix();
}
