/*
 * Draws short reactions over the scene after a goal, a new serve or a return to the menu. NewBall,
 * Score and MenuFadeIn only set a timer; Score and NewBall also play a sound. Render draws each
 * effect whose timer is above zero and passes that timer to the engine timer's RetreatBy, so an
 * effect keeps drawing until that call brings it to zero or below. Score's picture needs
 * LoadResources to have run first.
 */
#include "game/screens/app_glscene_flash.h"

#include <algorithm>

#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "engine/gl/gl_main.h"
#include "engine/gl/resource_texture.h"
#include "engine/gl2d/gl_2D.h"
#include "game/app_game_main.h"
#include "game/screens/app_glscene_main.h"

namespace {
const vec3 kWhite = {1.0f, 1.0f, 1.0f};

// Keeps every alpha in 0..1, so the large values the timer formulas give show as fully opaque.
float Opacity(float alpha) { return std::clamp(alpha, 0.0f, 1.0f); }

void DrawScreenQuad(int32_t blendMode, float alpha) {
  kexgl()->System2D->DrawQuad(blendMode, kWhite, 0, 0, 640, 480, Opacity(alpha));
}
}  // namespace

KAGLSFlash::KAGLSFlash(KAGLScene* scene, const KAGame& game)
    : KEXObject(scene, "GL Flash"), Scene(scene), game_(game) {}

KAGLSFlash::~KAGLSFlash() {
  delete ScorePicture;
  delete OwnGoalPicture;
}

void KAGLSFlash::LoadResources() {
  ScorePicture = new KRTexture("textures\\menu\\score", this);
  OwnGoalPicture = new KRTexture("textures\\menu\\owngoal", this);
}

void KAGLSFlash::NewBall() {
  NewBallTimer = 1.0f;
  game_.PlaySound("sounds\\newball");
}

void KAGLSFlash::Score(int32_t kind) {
  ScoreTimer = 1.5f;
  ScoreKind = kind;
  game_.PlaySound("sounds\\score");
}

// Drawn in this order, so the menu fade lies over the new-ball flash and that over the goal.
void KAGLSFlash::Render() {
  DrawScore();
  DrawNewBall();
  DrawMenuFade();
}

void KAGLSFlash::DrawScore() {
  const float s = ScoreTimer;
  if (s <= 0.0f) return;
  // With s at 1.5 the alpha is 0.2 * 20 = 4, clamped to 1; at s 1.3 it is 0, so the white flash
  // shows only in the first 0.2 of the timer.
  if (WhiteFlashes) DrawScreenQuad(1, (s - 1.3f) * 20.0f);
  KRTexture* picture = ScoreKind == 1 ? OwnGoalPicture : ScorePicture;
  // extra is 90 at s 1.5 and falls to 0 from s 1.2 down, so the sprite's last argument shrinks
  // from 350 to 260.
  const float extra = std::max((s - 1.2f) * 300.0f, 0.0f);
  kexgl()->System2D->DrawSprite(picture, 2, kWhite, Opacity(s), 0, 0, 1.0f, 1.0f, 320.0f, 240.0f, 260.0f + extra);
  kex()->Timer->RetreatBy(ScoreTimer, 2.0f);
}

void KAGLSFlash::DrawNewBall() {
  if (NewBallTimer <= 0.0f) return;
  if (WhiteFlashes) DrawScreenQuad(1, 0.5f * NewBallTimer);
  kex()->Timer->RetreatBy(NewBallTimer, 3.0f);
}

void KAGLSFlash::DrawMenuFade() {
  if (MenuFadeTimer <= 0.0f) return;
  DrawScreenQuad(6, 1.0f - MenuFadeTimer);
  kex()->Timer->RetreatBy(MenuFadeTimer, 4.0f);
}
