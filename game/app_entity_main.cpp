/*
 * Base behaviour shared by every board object: bounds and circle overlap tests against the match's
 * entity list, removal through the match, drawing as one textured square, and saving and loading
 * the common fields.
 */
#include "game/app_entity_main.h"

#include <cmath>

#include "engine/math/kex_math.h"
#include "game/app_game_match.h"
#include "game/app_game_state.h"
#include <GL/gl.h>
#include "engine/gl/gl_main.h"
#include "engine/gl/gl_materialengine.h"
#include "engine/gl2d/gl_2D.h"

KAEntity::KAEntity(KAGMatch* match, TBuildSite site)
    : KEXObject(match, "Entity", ConstructorSite(site)), match_(match) {}

bool KAEntity::IsOutside() const {
  // Written as a negated inside test, so a NaN coordinate also counts as outside.
  return !(Position.x >= -board::kInsideX && Position.x <= board::kInsideX && Position.y >= -board::kWallY &&
           Position.y <= board::kWallY);
}

bool KAEntity::Overlaps(const KAEntity& other) const {
  const float r = GetRadius() + other.GetRadius();
  const float dx = other.Position.x - Position.x;
  const float dy = other.Position.y - Position.y;
  // Compares squared distances to avoid a square root; e.g. radii 10 and 5 at distance 14 give 225
  // > 196, an overlap.
  return r * r > dx * dx + dy * dy;
}

bool KAEntity::OverlapsSolid() const {
  const KAGMatch& match = Match();
  // Every index up to and including LastEntity is visited; the first overlap ends the search.
  for (int32_t i = 0; i <= match.LastEntity(); ++i) {
    const KAEntity* other = match.EntityAt(i);
    if (other != this && other->Solid && Overlaps(*other)) return true;
  }
  return false;
}

vec2 KAEntity::DirectionOf(float angle) {
  return KEXMath::Normalize2({KEXMath::SinDeg(angle), KEXMath::CosDeg(angle)});
}

void KAEntity::Remove() { Match().RemoveEntity(this); }

void KAEntity::Draw() { DrawSquare(Position, Rotation, Size, FlipX); }

void KAEntity::DrawSquare(vec2 position, float rotation, float size, bool flipX) const {
  // The push and pop keep these transforms from leaking into later drawing.
  glPushMatrix();
  GLMaterialEngine* materials = kexgl()->MaterialEngine;
  materials->Reset();
  materials->AddTexture(Texture);
  materials->SetBlend(BlendMode, {1.0f, 1.0f, 1.0f}, Alpha);
  materials->Apply();
  // The quad receives these in reverse: it is scaled first, then turned, then moved, so mirroring
  // happens in the square's own frame.
  glTranslatef(position.x, position.y, 0.0f);
  glRotatef(rotation, 0.0f, 0.0f, 1.0f);
  glScalef(size, size, 1.0f);
  if (flipX) glScalef(-1.0f, 1.0f, 1.0f);
  if (FlipY) glScalef(1.0f, -1.0f, 1.0f);
  GL_2DSystem::DrawCentredUnitQuad();
  glPopMatrix();
}

// Texture and Kind are not saved; LoadState reads these same fields in the same order.
void KAEntity::SaveState(KAGStateBuffer& state) const {
  state.PutFloat(Position.x);
  state.PutFloat(Position.y);
  state.PutFloat(Rotation);
  state.PutFloat(Size);
  state.Put<uint8_t>(FlipX);
  state.Put<uint8_t>(FlipY);
  state.Put(BlendMode);
  state.PutFloat(Alpha);
  state.Put<uint8_t>(Solid);
}

void KAEntity::LoadState(KAGStateBuffer& state) {
  Position.x = state.GetFloat();
  Position.y = state.GetFloat();
  Rotation = state.GetFloat();
  Size = state.GetFloat();
  FlipX = state.GetBool();
  FlipY = state.GetBool();
  BlendMode = state.Get<int32_t>();
  Alpha = state.GetFloat();
  Solid = state.GetBool();
}
