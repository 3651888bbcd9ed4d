#pragma once
// The main menu (flickering logo, the items and the cursor) and the online screen.
#include <string>

#include "engine/core/kex_object.h"
#include "game/screens/app_glscene_main.h"

class KRTexture;
class KAGLScene;
class KAGame;

class KAGLSMenu : public KEXObject {
 public:
  // The screen draws that game.
  KAGLSMenu(KAGLScene* scene, const KAGame& game);
  ~KAGLSMenu() override;

  void LoadResources();
  void Render();
  // "Play Online": host, join the typed address, or back.
  void RenderOnline();
  // The options screen: the list of groups, or one group's entries with their values.
  void RenderOptions();

  KAGLScene* Scene = nullptr;
  KRTexture* Logo = nullptr;
  TPreparedPicture PreparedLogo;

 private:
  const KAGame& game_;
  std::string joinLine_;  // kept, so that drawing it each frame does not allocate
  std::string value_;
};
