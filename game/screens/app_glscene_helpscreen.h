#pragma once
// The help screen: the button layout (help state) and the power-up hints (hints state).
#include <array>

#include "engine/core/kex_object.h"

class KRTexture;
class KAGLScene;
class KAGame;

class KAGLSHelpScreen : public KEXObject {
 public:
  // The screen draws that game.
  KAGLSHelpScreen(KAGLScene* scene, const KAGame& game);
  ~KAGLSHelpScreen() override;

  void LoadResources();
  // Draws the screen that belongs to the game state; nothing in other states.
  void Render();
  void RenderButtonLayout();
  void RenderPadRows();
  void RenderHints();

  KAGLScene* Scene = nullptr;
  // hourglass, mosaic, bomb, crystal, concave, flower
  std::array<KRTexture*, 6> Icons{};

 private:
  const KAGame& game_;
};
