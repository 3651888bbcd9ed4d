#pragma once
// Fragment-program passes over the finished board: mosaic, slow motion and flowers.
#include "engine/core/kex_object.h"

class KRShader;
class KAGLScene;
class KAGame;

class KAGLSPostProcess : public KEXObject {
 public:
  // The screen draws that game.
  KAGLSPostProcess(KAGLScene* scene, const KAGame& game);

  void LoadResources();
  // Where a pass follows and the driver can, the board is drawn straight into the frame copy the first
  // pass reads, rather than into the frame and then copied. Returns whether it is.
  bool BeginBoard();
  // The mosaic, slow-motion and flower passes, in that order, each while its effect lasts.
  void RunPasses();
  void MosaicPass(float time);
  void SlowMotionPass(float time);
  void FlowerPass(float time, float stateTime);

  KAGLScene* Scene = nullptr;
  KRShader* Pixel = nullptr;
  KRShader* SlowMotion = nullptr;
  KRShader* Flowers = nullptr;

 private:
  const KAGame& game_;
  bool AnyPass() const;
  // Copies the frame (unless the board was drawn into the copy) and sets up the material with the pass's
  // program.
  void BeginPass(KRShader* program);
  bool boardInCopy_ = false;
  bool copyCannotBeDrawnInto_ = false;
};
