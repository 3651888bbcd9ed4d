/*
 * A fading ribbon behind the ball: AddPoint appends a point with two edge points 4 units either
 * side of the direction of travel, Update ages every point by the frame time and drops dead ones,
 * removing the trail once it is empty, and Draw renders the points as a quad strip through the
 * board stencil.
 */
#include "game/app_entity_trail.h"

#include <algorithm>

#include "engine/math/kex_math.h"
#include "game/app_entity_ball.h"
#include "game/app_game_match.h"
#include "game/app_game_state.h"
#include <GL/gl.h>
#include "engine/gl/gl_main.h"
#include "engine/gl/gl_materialengine.h"
#include "engine/gl/gl_stencilbuffer.h"

namespace {
constexpr float kHalfWidth = 4.0f;
constexpr int32_t kMostSegments = 65536;
}  // namespace

KAETrail::KAETrail(KAGMatch* match) : KAEntity(match) {}

KAETrail::~KAETrail() {
  if (Ball) Ball->Trail = nullptr;
}

void KAETrail::AddPoint(vec2 point) {
  const vec2 previous = Segments.empty() ? point : Segments.back().Point;
  const vec2 d = KEXMath::ScaleToLength(KEXMath::Sub2(point, previous), kHalfWidth);
  const vec2 n = {d.y, -d.x};
  // E.g. moving along +x gives n = (0, -4), so Left sits at y - 4 and Right at y + 4; the strip is
  // 8 wide.
  Segments.push_back({point, KEXMath::Add2(point, n), KEXMath::Sub2(point, n), 1.0f});
}

void KAETrail::Update() {
  const float dt = Match().FrameTime();
  for (KAETElement& segment : Segments) segment.Life -= dt;
  // A point lives one second; the negated test also drops NaN lives.
  std::erase_if(Segments, [](const KAETElement& segment) { return !(segment.Life > 0.0f); });
  // Remove must be the last use of this trail.
  if (Segments.empty()) Remove();
}

void KAETrail::Draw() {
  if (Texture == nullptr) Texture = Match().BoardTexture("textures\\objects\\trail");
  GLMaterialEngine* materials = kexgl()->MaterialEngine;
  materials->Reset();
  materials->SetBlend(1, {1.0f, 1.0f, 1.0f}, 1.0f);
  materials->AddTexture(Texture);
  materials->Apply();
  // Where the strip overlaps itself each pixel is lit only once.
  GLStencilBuffer* stencil = Match().BoardStencil();
  if (stencil != nullptr) {
    stencil->Enable();
    stencil->Clear();
    stencil->SetMode(1);
  }
  glBegin(GL_QUAD_STRIP);
  for (auto segment = Segments.rbegin(); segment != Segments.rend(); ++segment) {
    // Alpha follows the remaining life, so older points fade towards nothing.
    glColor4f(0.3f, 0.3f, 0.3f, segment->Life);
    glTexCoord2f(0, 1);
    glVertex2f(segment->Left.x, segment->Left.y);
    glTexCoord2f(0, 0);
    glVertex2f(segment->Right.x, segment->Right.y);
  }
  glEnd();
  if (stencil != nullptr) stencil->Disable();
}

void KAETrail::SaveState(KAGStateBuffer& state) const {
  KAEntity::SaveState(state);
  state.Put(static_cast<int32_t>(Segments.size()));
  for (const KAETElement& segment : Segments) {
    for (const vec2& point : {segment.Point, segment.Left, segment.Right}) {
      state.PutFloat(point.x);
      state.PutFloat(point.y);
    }
    state.PutFloat(segment.Life);
  }
}

void KAETrail::LoadState(KAGStateBuffer& state) {
  KAEntity::LoadState(state);
  // GetCount caps the count at kMostSegments; each segment then reads seven floats in SaveState's
  // order.
  Segments.resize(static_cast<size_t>(state.GetCount(kMostSegments)));
  for (KAETElement& segment : Segments) {
    for (vec2* point : {&segment.Point, &segment.Left, &segment.Right}) {
      point->x = state.GetFloat();
      point->y = state.GetFloat();
    }
    segment.Life = state.GetFloat();
  }
}
