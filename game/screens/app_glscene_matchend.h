#pragma once
// The end of a match to a score limit: the winner screen, and the question whether to end the match
// that Escape asks during play.
#include <string>

#include "engine/core/kex_object.h"

class KAGLScene;
class KAGame;

class KAGLSMatchEnd : public KEXObject {
 public:
  // The screen draws that game.
  KAGLSMatchEnd(KAGLScene* scene, const KAGame& game);

  void LoadResources() {}
  // Over the board as the last goal left it: who won and the final score.
  void RenderWinner();
  // Over the standing board: "End the match?" and the keys that answer.
  void RenderQuitQuestion();

  KAGLScene* Scene = nullptr;

 private:
  const KAGame& game_;
  void DarkenBoard(float alpha);
  // Texts put together every frame, each in its own buffer.
  std::string title_;
  std::string score_;
};
