#pragma once
// Short full-screen reactions: goal flash with the score picture, new-ball flash, menu fade-in.
#include <cstdint>

#include "engine/core/kex_object.h"

class KRTexture;
class KAGLScene;
class KAGame;

class KAGLSFlash : public KEXObject {
 public:
  // The screen draws that game.
  KAGLSFlash(KAGLScene* scene, const KAGame& game);
  ~KAGLSFlash() override;

  void LoadResources();
  void NewBall();
  // kind 0: goal for the scoring side, 1: own goal.
  void Score(int32_t kind);
  void MenuFadeIn() { MenuFadeTimer = 1.0f; }
  void Render();
  void DrawScore();
  void DrawNewBall();
  void DrawMenuFade();

  KAGLScene* Scene = nullptr;
  KRTexture* ScorePicture = nullptr;
  KRTexture* OwnGoalPicture = nullptr;
  float ScoreTimer = 0.0f;
  int32_t ScoreKind = 0;
  float NewBallTimer = 0.0f;
  float MenuFadeTimer = 0.0f;
  // The white full-screen flashes of a goal and a serve; off leaves the score picture and the sounds.
  bool WhiteFlashes = true;

 private:
  const KAGame& game_;
};
