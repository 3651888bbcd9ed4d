#pragma once
// The main menu (flickering logo, the items and the cursor) and the online screen.
#include <string>

#include "engine/core/kex_object.h"
#include "game/screens/app_glscene_main.h"

class KRTexture;
class KAGLScene;
class KAGame;
struct KANetLanGame;

class KAGLSMenu : public KEXObject {
 public:
  // The screen draws that game.
  KAGLSMenu(KAGLScene* scene, const KAGame& game);
  ~KAGLSMenu() override;

  void LoadResources();
  void Render();
  // "Play Online": host, join the typed address, the rooms of a meeting server, the games found on
  // the local network, or back.
  void RenderOnline();
  // The height of the online screen's entry of that place among so many.
  static float OnlineEntryY(int32_t index, int32_t count);
  // The options screen: the list of groups, or one group's entries with their values.
  void RenderOptions();

  KAGLScene* Scene = nullptr;
  KRTexture* Logo = nullptr;
  TPreparedPicture PreparedLogo;

 private:
  void DrawCaret(const std::string& line, float y);
  void RenderLanGame(const KANetLanGame& lanGame, float y);
  // The host's name as the list shows it, into lanName_.
  void FitLanName(const std::string& name);

  const KAGame& game_;
  // Kept, so that drawing them each frame does not allocate.
  std::string joinLine_;
  std::string roomLine_;
  std::string lanName_;
  std::string lanAddress_;
  std::string value_;
};
