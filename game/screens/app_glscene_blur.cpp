#include "game/screens/app_glscene_blur.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "app/app_ini.h"
#include "app/app_main.h"
#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "engine/gl/gl_main.h"
#include "engine/gl/gl_materialengine.h"
#include "engine/gl/gl_rendertotexture.h"
#include "engine/gl/resource_texture.h"
#include "game/app_game_main.h"
#include "game/screens/app_glscene_main.h"

namespace {
constexpr int32_t kGhosts = 6;
constexpr float kGhostStep = 0.02f;  // the weight each younger ghost adds

bool BlurEnabled() { return app()->Ini->MotionBlur; }
}  // namespace

KAGLSBlur::KAGLSBlur(KAGLScene* scene) : KEXObject(scene, "GL Blur"), Scene(scene) {}

KAGLSBlur::~KAGLSBlur() {
  for (KRTexture*& frame : Frames) {
    delete frame;
    frame = nullptr;
  }
  delete Ghosts;
}

void KAGLSBlur::LoadResources() {
  if (!BlurEnabled()) return;
  GLRenderToTexture& targets = *Scene->RenderToTexture;
  delete Ghosts;
  Ghosts = nullptr;
  if (targets.CanDrawIntoTextures()) {
    const vec2 size = Scene->EffectSize();
    const auto width = static_cast<int32_t>(size.x), height = static_cast<int32_t>(size.y);
    for (KRTexture*& frame : Frames) targets.CreateTarget(frame, width, height, false);
    targets.CreateTarget(Ghosts, width, height, true, true);
  } else {
    for (KRTexture*& frame : Frames) targets.CreateTarget(frame);
  }
  CurrentSlot = -1;
  HighestSlot = -1;
  composedStale_ = true;
}

void KAGLSBlur::SetStrength(float value) { Strength = std::max(Strength, value); }

bool KAGLSBlur::AdvanceClock(float frameTime) {
  CaptureClock += frameTime;
  if (CaptureClock < kCaptureInterval) return false;
  CaptureClock -= kCaptureInterval;
  CurrentSlot = CurrentSlot >= kSlots - 1 ? 0 : CurrentSlot + 1;
  HighestSlot = std::max(HighestSlot, CurrentSlot);
  return true;
}

bool KAGLSBlur::Render(const vec3& tint) {
  if (!BlurEnabled() || Frames[0] == nullptr) return false;
  // Frames copied at the picture's size hold the tinted frame, so the tint goes on first there.
  if (Ghosts == nullptr) Scene->DrawTint();
  const float frameTime = kex()->Timer->FrameTime;
  if (AdvanceClock(frameTime)) {
    Scene->RenderToTexture->CopyFrameScaled(Frames[CurrentSlot]);
    composedStale_ = true;
  }
  return DrawGhosts(frameTime, tint) || Ghosts == nullptr;
}

bool KAGLSBlur::DrawGhosts(float frameTime, const vec3& tint) {
  float margin = 0.0f, step = 0.0f;
  if (!GhostsShown(margin, step)) return false;
  if (Ghosts == nullptr) {
    DrawGhostsOneByOne(margin, step);
  } else {
    const bool slowMotion = step == 0.0f;
    if (composedStale_ || slowMotion != composedSlowMotion_) ComposeGhosts(margin, step);
    composedSlowMotion_ = slowMotion;
    composedStale_ = false;
    DrawComposedGhosts(tint);
  }
  Strength -= frameTime;
  return true;
}

bool KAGLSBlur::GhostsShown(float& margin, float& step) {
  const float slowMotionTime = app()->Game->SlowMotionTime;
  if ((Strength <= 0.0f && slowMotionTime <= 0.0f) || CurrentSlot == -1 || HighestSlot < 0) return false;
  margin = 40.0f;
  step = -4.0f;
  if (slowMotionTime > 0.0f) {
    Strength = std::min(slowMotionTime, 1.1f);
    margin = 1.0f;
    step = 0.0f;
  }
  return true;
}

// One ghost over the virtual screen, larger than it by the margin on every side.
void KAGLSBlur::DrawGhost(KRTexture* frame, float margin, float alpha) {
  GLMaterialEngine* materials = kexgl()->MaterialEngine;
  materials->Reset();
  materials->SetUnlit();
  materials->SetBlend(kBlendAdditive, {1.0f, 1.0f, 1.0f}, alpha);
  materials->AddTexture(frame);
  materials->Apply();
  const float su = GLRenderToTexture::ContentScaleX(*frame);
  const float sv = GLRenderToTexture::ContentScaleY(*frame);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(-margin, 480 + margin);
  glTexCoord2f(su, 0);
  glVertex2f(640 + margin, 480 + margin);
  glTexCoord2f(su, sv);
  glVertex2f(640 + margin, -margin);
  glTexCoord2f(0, sv);
  glVertex2f(-margin, -margin);
  glEnd();
}

void KAGLSBlur::DrawGhostsOneByOne(float margin, float step) {
  float sum = 0.0f;
  for (int32_t age = kGhosts - 1; age >= 0; --age) {
    sum += kGhostStep * Strength;
    DrawGhost(Frames[((CurrentSlot - age) % kSlots + kSlots) % kSlots], margin, sum);
    margin += step;
  }
}

// The ghosts at twice their weights without the strength, which the frame's pass multiplies in.
void KAGLSBlur::ComposeGhosts(float margin, float step) {
  GLRenderToTexture& targets = *Scene->RenderToTexture;
  targets.BeginDrawing(Ghosts);
  float sum = 0.0f;
  for (int32_t age = kGhosts - 1; age >= 0; --age) {
    sum += 2.0f * kGhostStep;
    DrawGhost(Frames[((CurrentSlot - age) % kSlots + kSlots) % kSlots], margin, sum);
    margin += step;
  }
  targets.EndDrawing();
}

// frame = tint x (frame + strength x ghosts): one pass where the driver has a blend colour, else the
// tint first and then the ghosts in the tint's colour.
void KAGLSBlur::DrawComposedGhosts(const vec3& tint) {
  KEXGL* gl = kexgl();
  const bool tintBlend = gl->SetTintBlend(tint);
  if (!tintBlend) Scene->DrawTint();
  const float half = 0.5f * Strength;
  const vec3 colour = tintBlend ? vec3{half, half, half} : vec3{half * tint.x, half * tint.y, half * tint.z};
  GLMaterialEngine* materials = gl->MaterialEngine;
  materials->Reset();
  materials->SetUnlit();
  materials->SetBlend(kBlendAdditive, colour, 1.0f);
  materials->AddTexture(Ghosts);
  materials->Apply();
  if (tintBlend) {
    gl->SetTintBlend(tint);
  } else {
    glBlendFunc(GL_ONE, GL_ONE);
  }
  Scene->DrawTextureOverScreen(*Ghosts);
}
