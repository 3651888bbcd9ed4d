#pragma once
// The glow pass: kept as a sub-scene of its own, it draws nothing.
#include "engine/core/kex_object.h"

class KAGLScene;

class KAGLSGlow : public KEXObject {
 public:
  explicit KAGLSGlow(KAGLScene* scene);

  void LoadResources() {}
  void Render() {}
};
