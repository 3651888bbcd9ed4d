#pragma once
// The high-score table and the name entry.
#include <string>

#include "engine/core/kex_object.h"

class KAGLScene;

class KAGLSHighScore : public KEXObject {
 public:
  explicit KAGLSHighScore(KAGLScene* scene);

  void LoadResources() {}
  void RenderTable();
  void RenderNameEntry();

  KAGLScene* Scene = nullptr;

 private:
  // The name-entry prompt, put together every frame in the same buffer.
  std::string prompt_;
};
