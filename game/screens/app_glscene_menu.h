#pragma once
// The main menu: flickering logo, the four items and the cursor.
#include "engine/core/kex_object.h"

class KRTexture;
class KAGLScene;

class KAGLSMenu : public KEXObject {
 public:
  explicit KAGLSMenu(KAGLScene* scene);
  ~KAGLSMenu() override;

  void LoadResources();
  void Render();

  KAGLScene* Scene = nullptr;
  KRTexture* Logo = nullptr;
};
