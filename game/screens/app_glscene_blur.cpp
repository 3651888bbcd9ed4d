#include "game/screens/app_glscene_blur.h"

#include <GL/gl.h>

#include <algorithm>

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

bool BlurEnabled() { return app()->Ini->MotionBlur; }
}  // namespace

KAGLSBlur::KAGLSBlur(KAGLScene* scene) : KEXObject(scene, "GL Blur"), Scene(scene) {}

KAGLSBlur::~KAGLSBlur() {
  for (KRTexture*& frame : Frames) {
    delete frame;
    frame = nullptr;
  }
}

void KAGLSBlur::LoadResources() {
  if (!BlurEnabled()) return;
  for (KRTexture*& frame : Frames) Scene->RenderToTexture->CreateTarget(frame);
  CurrentSlot = -1;
  HighestSlot = -1;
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

void KAGLSBlur::Render() {
  if (!BlurEnabled()) {
    // Switched on again later, the ghosts start afresh rather than from frames long gone.
    CurrentSlot = -1;
    HighestSlot = -1;
    return;
  }
  if (Frames[0] == nullptr) LoadResources();  // switched on while the game runs
  if (Frames[0] == nullptr) return;
  const float frameTime = kex()->Timer->FrameTime;
  if (AdvanceClock(frameTime)) Scene->RenderToTexture->CopyFrame(Frames[CurrentSlot]);
  DrawGhosts(frameTime);
}

void KAGLSBlur::DrawGhosts(float frameTime) {
  const float slowMotionTime = app()->Game->SlowMotionTime;
  if ((Strength <= 0.0f && slowMotionTime <= 0.0f) || CurrentSlot == -1 || HighestSlot < 0) return;
  float margin = 40.0f;
  float step = -4.0f;
  if (slowMotionTime > 0.0f) {
    Strength = std::min(slowMotionTime, 1.1f);
    margin = 1.0f;
    step = 0.0f;
  }
  const TDisplaySettings& display = kexgl()->Display;
  GLMaterialEngine* materials = kexgl()->MaterialEngine;
  float sum = 0.0f;
  for (int32_t age = kGhosts - 1; age >= 0; --age) {
    KRTexture* frame = Frames[((CurrentSlot - age) % kSlots + kSlots) % kSlots];
    const float su = static_cast<float>(display.Width) / static_cast<float>(std::max(frame->Width, 1));
    const float sv = static_cast<float>(display.Height) / static_cast<float>(std::max(frame->Height, 1));
    sum += 0.02f * Strength;
    materials->Reset();
    materials->SetUnlit();
    materials->SetBlend(1, {1.0f, 1.0f, 1.0f}, sum);
    materials->AddTexture(frame);
    materials->Apply();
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
    margin += step;
  }
  Strength -= frameTime;
}
