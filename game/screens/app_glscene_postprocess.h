#pragma once
// Fragment-program passes over the finished board: mosaic, slow motion and flowers.
#include "engine/core/kex_object.h"

class KRShader;
class KAGLScene;

class KAGLSPostProcess : public KEXObject {
 public:
  explicit KAGLSPostProcess(KAGLScene* scene);

  void LoadResources();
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
  // Copies the frame and sets up the material with the pass's program.
  void BeginPass(KRShader* program);
};
