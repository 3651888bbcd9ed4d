/*
 * Keeps a ring of kSlots frame copies, capturing one every kCaptureInterval, and draws the six
 * newest as additive ghosts over the frame, their weight scaled by Strength. Render loads targets
 * lazily, advances the capture clock, copies the frame into the current slot and then calls
 * DrawGhosts. Where frames can be drawn into textures, the ghosts are composed into Ghosts only
 * after a capture or a change into or out of slow motion (tracked by composedStale_ and
 * composedSlowMotion_), and each frame draws that one picture. Otherwise each ghost is drawn
 * separately every frame. Strength decays by the frame time after each draw.
 */
#include "game/screens/app_glscene_blur.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "engine/gl/gl_main.h"
#include "engine/gl/gl_materialengine.h"
#include "engine/gl/gl_rendertotexture.h"
#include "engine/gl/gl_shaderengine.h"
#include "engine/gl/gl_textureengine.h"
#include "engine/gl/resource_shader.h"
#include "engine/gl/resource_texture.h"
#include "game/app_game_main.h"
#include "game/screens/app_glscene_main.h"

namespace {
constexpr int32_t kGhosts = 6;
// The weights accumulate from oldest to newest: 0.02, 0.04, up to 0.12 times Strength, 0.42 times
// Strength in all.
constexpr float kGhostStep = 0.02f;  // the weight each younger ghost adds

// Adds the six ghosts (units 0 to 5, oldest first) with their weights (env[0].xyzw, env[1].xy), each
// by its own alpha as additive blending would.
const std::vector<std::string> kComposerProgram = {
    "!!ARBfp1.0",
    "PARAM older = program.env[0];",
    "PARAM younger = program.env[1];",
    "TEMP ghost, sum;",
    "TEX ghost, fragment.texcoord[0], texture[0], 2D;",
    "MUL ghost.w, ghost.w, older.x;",
    "MUL sum, ghost, ghost.w;",
    "TEX ghost, fragment.texcoord[1], texture[1], 2D;",
    "MUL ghost.w, ghost.w, older.y;",
    "MAD sum, ghost, ghost.w, sum;",
    "TEX ghost, fragment.texcoord[2], texture[2], 2D;",
    "MUL ghost.w, ghost.w, older.z;",
    "MAD sum, ghost, ghost.w, sum;",
    "TEX ghost, fragment.texcoord[3], texture[3], 2D;",
    "MUL ghost.w, ghost.w, older.w;",
    "MAD sum, ghost, ghost.w, sum;",
    "TEX ghost, fragment.texcoord[4], texture[4], 2D;",
    "MUL ghost.w, ghost.w, younger.x;",
    "MAD sum, ghost, ghost.w, sum;",
    "TEX ghost, fragment.texcoord[5], texture[5], 2D;",
    "MUL ghost.w, ghost.w, younger.y;",
    "MAD_SAT result.color.xyz, ghost, ghost.w, sum;",
    "MOV result.color.w, 1.0;",
    "END",
};

bool BlurEnabled(const KAGame& game) { return game.Options().MotionBlur; }
}  // namespace

KAGLSBlur::KAGLSBlur(KAGLScene* scene, const KAGame& game)
    : KEXObject(scene, "GL Blur"), Scene(scene), game_(game) {}

KAGLSBlur::~KAGLSBlur() {
  for (KRTexture*& frame : Frames) {
    delete frame;
    frame = nullptr;
  }
  delete Ghosts;
  delete composer_;
}

void KAGLSBlur::LoadResources() {
  if (!BlurEnabled(game_)) return;
  GLRenderToTexture& targets = *Scene->RenderToTexture;
  delete Ghosts;
  Ghosts = nullptr;
  if (targets.CanDrawIntoTextures()) {
    const vec2 size = Scene->EffectSize();
    const auto width = static_cast<int32_t>(size.x), height = static_cast<int32_t>(size.y);
    for (KRTexture*& frame : Frames) targets.CreateTarget(frame, width, height, false);
    targets.CreateTarget(Ghosts, width, height, true, true);
    // The program samples units 0 to 5, so it needs LastUnit of at least 5. It is built once and
    // kept across reloads.
    if (composer_ == nullptr && kexgl()->TextureEngine->LastUnit >= kGhosts - 1) {
      composer_ = new KRShader(this);
      // On failure composer_ stays null and ComposeGhosts falls back to drawing the ghosts one by
      // one into Ghosts.
      if (!composer_->LoadFragmentProgram(kComposerProgram)) {
        delete composer_;
        composer_ = nullptr;
      }
    }
  } else {
    // Ghosts stays null here, so every frame draws the ghosts one by one and the tint is drawn
    // separately.
    for (KRTexture*& frame : Frames) targets.CreateTarget(frame);
  }
  // With CurrentSlot at -1 no ghost shows until the next capture, which lands in slot 0.
  CurrentSlot = -1;
  HighestSlot = -1;
  composedStale_ = true;
}

// Strength only ever rises here: after 0.8, a call with 0.5 keeps 0.8. It falls only through
// DrawGhosts and slow motion.
void KAGLSBlur::SetStrength(float value) { Strength = std::max(Strength, value); }

bool KAGLSBlur::AdvanceClock(float frameTime) {
  CaptureClock += frameTime;
  // With a frame time of 0.03, the first frame leaves the clock at 0.03 and does not capture. The
  // next brings it to 0.06, captures, and keeps 0.01. Subtracting rather than zeroing holds the
  // average capture rate.
  if (CaptureClock < kCaptureInterval) return false;
  CaptureClock -= kCaptureInterval;
  // The slot wraps from 6 to 0, and HighestSlot stays at 6 once the ring has been filled.
  CurrentSlot = CurrentSlot >= kSlots - 1 ? 0 : CurrentSlot + 1;
  HighestSlot = std::max(HighestSlot, CurrentSlot);
  return true;
}

bool KAGLSBlur::Render(const vec3& tint) {
  if (!BlurEnabled(game_)) {
    // Switched on again later, the ghosts start afresh rather than from frames long gone.
    CurrentSlot = -1;
    HighestSlot = -1;
    return false;
  }
  if (Frames[0] == nullptr) LoadResources();  // switched on while the game runs
  if (Frames[0] == nullptr) return false;
  // Frames copied at the picture's size hold the tinted frame, so the tint goes on first there.
  if (Ghosts == nullptr) Scene->DrawTint();
  const float frameTime = kex()->Timer->FrameTime;
  if (AdvanceClock(frameTime)) {
    Scene->RenderToTexture->CopyFrameScaled(Frames[CurrentSlot]);
    composedStale_ = true;
  }
  // Without Ghosts the tint was already drawn above, so the result is true whether or not ghosts
  // showed. With Ghosts, the tint is multiplied in only when the composed ghosts are drawn.
  return DrawGhosts(frameTime, tint) || Ghosts == nullptr;
}

bool KAGLSBlur::DrawGhosts(float frameTime, const vec3& tint) {
  float margin = 0.0f, step = 0.0f;
  if (!GhostsShown(margin, step)) return false;
  if (Ghosts == nullptr) {
    DrawGhostsOneByOne(margin, step);
  } else {
    // GhostsShown sets step to 0 only in slow motion.
    const bool slowMotion = step == 0.0f;
    // Slow motion changes the margins, so the composed picture is redone when the mode switches as
    // well as after a capture.
    if (composedStale_ || slowMotion != composedSlowMotion_) ComposeGhosts(margin, step);
    composedSlowMotion_ = slowMotion;
    composedStale_ = false;
    DrawComposedGhosts(tint);
  }
  // Strength can go below 0. GhostsShown then hides the ghosts unless slow motion sets it again.
  Strength -= frameTime;
  return true;
}

bool KAGLSBlur::GhostsShown(float& margin, float& step) {
  const float slowMotionTime = game_.SlowMotionTime;
  if ((Strength <= 0.0f && slowMotionTime <= 0.0f) || CurrentSlot == -1 || HighestSlot < 0) return false;
  // Outside slow motion the oldest ghost reaches 40 units past each screen edge, and each younger
  // one 4 less: 40, 36, 32, 28, 24, 20. In slow motion all ghosts sit 1 unit out, and Strength
  // follows the slow-motion time, capped at 1.1.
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
  // The frame's content may fill only part of its texture. These scales keep the texture
  // coordinates inside that part.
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
    // The double modulo keeps the slot in 0 to 6 when CurrentSlot - age is negative. For example,
    // CurrentSlot 2 and age 5 give (-3 % 7 + 7) % 7 = 4.
    DrawGhost(Frames[((CurrentSlot - age) % kSlots + kSlots) % kSlots], margin, sum);
    margin += step;
  }
}

// The ghosts at twice their weights without the strength, which the frame's pass multiplies in.
void KAGLSBlur::ComposeGhosts(float margin, float step) {
  GLRenderToTexture& targets = *Scene->RenderToTexture;
  targets.BeginDrawing(Ghosts);
  // Strength is left out so that the picture stays valid while Strength decays. The doubled
  // weights (0.04 up to 0.24) are halved again by DrawComposedGhosts.
  if (!ComposeGhostsAtOnce(margin, step)) {
    float sum = 0.0f;
    for (int32_t age = kGhosts - 1; age >= 0; --age) {
      sum += 2.0f * kGhostStep;
      DrawGhost(Frames[((CurrentSlot - age) % kSlots + kSlots) % kSlots], margin, sum);
      margin += step;
    }
  }
  targets.EndDrawing();
}

// One quad over the virtual screen; each unit's coordinates place its ghost as DrawGhost's larger quad
// would.
bool KAGLSBlur::ComposeGhostsAtOnce(float margin, float step) {
  if (composer_ == nullptr) return false;
  KEXGL* gl = kexgl();
  GLTextureEngine* textures = gl->TextureEngine;
  GLMaterialEngine* materials = gl->MaterialEngine;
  materials->Reset();
  materials->SetUnlit();
  materials->SetPrograms(nullptr, composer_);
  // The program writes the full sum with alpha 1, so the target is overwritten rather than
  // blended.
  materials->SetBlend(kBlendOpaque, {1.0f, 1.0f, 1.0f}, 1.0f);
  materials->Apply();
  std::array<float, kGhosts> weights{};
  std::array<vec2, kGhosts> low{}, high{};
  for (int32_t age = kGhosts - 1, unit = 0; age >= 0; --age, ++unit) {
    KRTexture* frame = Frames[((CurrentSlot - age) % kSlots + kSlots) % kSlots];
    textures->Bind(frame, unit);
    // This gives unit 0 (the oldest) 0.04 and unit 5 (the newest) 0.24, the same as the one-by-one
    // fallback's running sums.
    weights[unit] = 2.0f * kGhostStep * static_cast<float>(unit + 1);
    const float su = GLRenderToTexture::ContentScaleX(*frame);
    const float sv = GLRenderToTexture::ContentScaleY(*frame);
    const float width = 640.0f + 2.0f * margin, height = 480.0f + 2.0f * margin;
    // DrawGhost stretches the frame over -margin to 640 + margin, so screen x = 0 lies margin /
    // width of the way across. With margin 40 the width is 720, giving u from su x 40/720 to su x
    // 680/720.
    low[unit] = {su * margin / width, sv * margin / height};                      // at (0, 480)
    high[unit] = {su * (640.0f + margin) / width, sv * (480.0f + margin) / height};  // at (640, 0)
    margin += step;
  }
  // env[0] holds units 0 to 3 and env[1] units 4 and 5, matching the program's older and younger
  // parameters.
  composer_->SetParameter4(0, {weights[0], weights[1], weights[2]}, weights[3]);
  composer_->SetParameter4(1, {weights[4], weights[5], 0.0f}, 0.0f);
  glBegin(GL_QUADS);
  for (int32_t unit = 0; unit < kGhosts; ++unit) textures->MultiTexCoord2(unit, low[unit].x, low[unit].y);
  glVertex2f(0, 480);
  for (int32_t unit = 0; unit < kGhosts; ++unit) textures->MultiTexCoord2(unit, high[unit].x, low[unit].y);
  glVertex2f(640, 480);
  for (int32_t unit = 0; unit < kGhosts; ++unit) textures->MultiTexCoord2(unit, high[unit].x, high[unit].y);
  glVertex2f(640, 0);
  for (int32_t unit = 0; unit < kGhosts; ++unit) textures->MultiTexCoord2(unit, low[unit].x, high[unit].y);
  glVertex2f(0, 0);
  glEnd();
  // Units 1 to 5 are switched off, unit 0 is selected again and the program is unbound, so later
  // single-texture drawing does not keep sampling the ghost frames.
  for (int32_t unit = kGhosts - 1; unit >= 1; --unit) textures->DisableUnit(unit);
  textures->SelectUnit(0);
  gl->ShaderEngine->BindFragmentProgram(nullptr);
  return true;
}

// frame = tint x (frame + strength x ghosts): one pass where the driver has a blend colour, else the
// tint first and then the ghosts in the tint's colour.
void KAGLSBlur::DrawComposedGhosts(const vec3& tint) {
  KEXGL* gl = kexgl();
  const bool tintBlend = gl->SetTintBlend(tint);
  if (!tintBlend) Scene->DrawTint();
  const float half = 0.5f * Strength;
  // Halving undoes the stored double weights. For example, the newest ghost's 0.24 becomes 0.12
  // times Strength. Without a blend colour the tint was drawn first, so the ghosts carry the tint
  // in their colour.
  const vec3 colour = tintBlend ? vec3{half, half, half} : vec3{half * tint.x, half * tint.y, half * tint.z};
  GLMaterialEngine* materials = gl->MaterialEngine;
  materials->Reset();
  materials->SetUnlit();
  materials->SetTexelTimesColour();
  materials->SetBlend(kBlendAdditive, colour, 1.0f);
  materials->AddTexture(Ghosts);
  materials->Apply();
  // Apply sets the material's additive blending, so the tint blend is set again after it. Without
  // a blend colour, ONE, ONE adds texel times colour whatever the ghosts' alpha.
  if (tintBlend) {
    gl->SetTintBlend(tint);
  } else {
    glBlendFunc(GL_ONE, GL_ONE);
  }
  Scene->DrawTextureOverScreen(*Ghosts);
  gl->ShaderEngine->BindFragmentProgram(nullptr);
}
