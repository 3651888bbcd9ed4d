/*
 * Runs full-screen fragment programs over the finished board while the game's mosaic, slow-motion
 * or flower time lasts. BeginBoard is called before the board is drawn and RunPasses after it.
 * Each pass reads the scene texture and draws a screen quad, so the next pass reads what the one
 * before it drew. The shared state is boardInCopy_, which is true only while the board goes
 * straight into the scene texture, and copyCannotBeDrawnInto_, which turns that route off for
 * good.
 */
#include "game/screens/app_glscene_postprocess.h"

#include "engine/gl/gl_main.h"
#include "engine/gl/gl_materialengine.h"
#include "engine/gl/gl_rendertotexture.h"
#include "engine/gl/gl_textureengine.h"
#include "engine/gl/resource_shader.h"
#include "engine/gl/resource_texture.h"
#include "game/app_game_main.h"
#include "game/screens/app_glscene_board.h"
#include "game/screens/app_glscene_main.h"

KAGLSPostProcess::KAGLSPostProcess(KAGLScene* scene, const KAGame& game)
    : KEXObject(scene, "GL Post Process"), Scene(scene), game_(game) {}

void KAGLSPostProcess::LoadResources() {
  Pixel = new KRShader("shaders\\pixel", this);
  SlowMotion = new KRShader("shaders\\slowmotion", this);
  Flowers = new KRShader("shaders\\flowers", this);
}

bool KAGLSPostProcess::AnyPass() const {
  return game_.MosaicTime > 0.0f || game_.SlowMotionTime > 0.0f || game_.FlowerTime > 0.0f;
}

bool KAGLSPostProcess::BeginBoard() {
  GLRenderToTexture& targets = *Scene->RenderToTexture;
  const KRTexture* copy = Scene->SceneTexture.get();
  const TDisplaySettings& picture = kexgl()->Display;
  // The board's ball trail needs a stencil buffer (which it clears); the copy's depth is never cleared, so
  // the board goes there only while the depth test is off, as the scene draws.
  boardInCopy_ = AnyPass() && !copyCannotBeDrawnInto_ && !kexgl()->Permissions.AllowDepthTest && copy != nullptr &&
                 copy->ContentWidth == picture.Width && copy->ContentHeight == picture.Height &&
                 targets.CanDrawWithStencil();
  if (!boardInCopy_) return false;
  targets.BeginDrawing(Scene->SceneTexture.get(), true);
  // If the target is not complete, drawing goes back to the frame and the route is never tried
  // again, so later frames copy the frame instead.
  if (!targets.Complete()) {
    targets.EndDrawing();
    copyCannotBeDrawnInto_ = true;
    boardInCopy_ = false;
  }
  return boardInCopy_;
}

void KAGLSPostProcess::RunPasses() {
  // The drawing into the copy must end before the first pass reads it as a texture.
  if (boardInCopy_) Scene->RenderToTexture->EndDrawing();
  if (game_.MosaicTime > 0.0f) MosaicPass(game_.MosaicTime);
  if (game_.SlowMotionTime > 0.0f) SlowMotionPass(game_.SlowMotionTime);
  if (game_.FlowerTime > 0.0f) FlowerPass(game_.FlowerTime, game_.StateTime);
}

void KAGLSPostProcess::BeginPass(KRShader* program) {
  // Only the first pass after the board was drawn into the copy skips the capture. A later pass
  // captures the frame the pass before it drew, which is how the passes chain.
  if (!boardInCopy_) Scene->CaptureFrame();
  boardInCopy_ = false;
  GLMaterialEngine* materials = kexgl()->MaterialEngine;
  materials->Reset();
  materials->SetUnlit();
  materials->SetPrograms(nullptr, program);
  // Each program writes every pixel opaque, so the frame under it need not be read back.
  materials->SetBlend(kBlendOpaque, {1.0f, 1.0f, 1.0f}, 1.0f);
  materials->AddTexture(Scene->SceneTexture.get());
  materials->Apply();
}

void KAGLSPostProcess::MosaicPass(float time) {
  BeginPass(Pixel);
  Pixel->SetParameter4(0, {time, 0.0f, 0.0f}, 1.0f);
  Pixel->SetParameter4(1, {100.0f, 0.01f, 0.0f}, 1.0f);
  Scene->DrawScreenQuad();
}

void KAGLSPostProcess::SlowMotionPass(float time) {
  BeginPass(SlowMotion);
  SlowMotion->SetParameter4(0, {time, 0.0f, 0.0f}, 1.0f);
  SlowMotion->SetParameter4(1, {0.0f, 0.003f, 0.0f}, 1.0f);
  SlowMotion->SetParameter4(2, {0.0f, -0.003f, 0.0f}, 1.0f);
  Scene->DrawScreenQuad();
}

void KAGLSPostProcess::FlowerPass(float time, float stateTime) {
  BeginPass(Flowers);
  // DrawScreenQuad spreads unit 1 once over the screen, so the flower picture covers it whole.
  kexgl()->TextureEngine->Bind(Scene->Board->FlowerPower, 1);
  Flowers->SetParameter4(0, {time, 0.0f, 0.0f}, 1.0f);
  // Grows with the state's time: at StateTime 10 it is 0.8 and 1.0.
  Flowers->SetParameter4(1, {0.08f * stateTime, 0.1f * stateTime, 0.0f}, 0.0f);
  Flowers->SetParameter4(2, {0.08f, 0.04f, 0.0f}, 1.0f);
  Scene->DrawScreenQuad();
}
