#pragma once
// The high-score table and the name entry.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/kex_object.h"

class KAGLScene;
class KAGame;

class KAGLSHighScore : public KEXObject {
 public:
  // The screen draws that game.
  KAGLSHighScore(KAGLScene* scene, const KAGame& game);

  void LoadResources() {}
  void RenderTable();
  void RenderNameEntry();
  // The pad's letter picker below the name, the chosen cell glowing.
  void RenderLetterPicker(int32_t selected);
  static std::string_view PickerLabel(int32_t cell);

  KAGLScene* Scene = nullptr;

 private:
  const KAGame& game_;
  // The name-entry prompt, put together every frame in the same buffer.
  std::string prompt_;
};
