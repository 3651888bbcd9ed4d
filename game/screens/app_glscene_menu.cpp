#include "game/screens/app_glscene_menu.h"

#include "app/app_main.h"
#include "engine/gl/gl_main.h"
#include "engine/gl/resource_texture.h"
#include "engine/gl2d/gl_2D.h"
#include "engine/math/math_random.h"
#include "game/app_game_main.h"
#include "game/screens/app_glscene_main.h"

namespace {
constexpr const char* kItems[4] = {"Start Game", "High Score", "Help!", "Quit"};
constexpr float kItemX = 240.0f;
constexpr float kCursorX = 220.0f;
constexpr float kFirstItemY = 320.0f;
constexpr float kItemSpacing = 25.0f;
constexpr float kTextSize = 1.5f;
}  // namespace

KAGLSMenu::KAGLSMenu(KAGLScene* scene) : KEXObject(scene, "GL Menu"), Scene(scene) {}

KAGLSMenu::~KAGLSMenu() { delete Logo; }

void KAGLSMenu::LoadResources() { Logo = new KRTexture("textures\\menu\\logo", this); }

void KAGLSMenu::Render() {
  kexgl()->System2D->DrawSprite(Logo, 2, {1.0f, 1.0f, 1.0f}, KMRandom::CosmeticFloat(0.7f, 1.0f), 0, 0, 1.0f, 1.0f,
                                320.0f, 240.0f, 200.0f);
  for (int i = 0; i < 4; ++i) {
    Scene->DrawGlowText(kAlignLeft, kItems[i], kItemX, kFirstItemY + kItemSpacing * static_cast<float>(i), kTextSize);
  }
  const float cursorY = kFirstItemY + kItemSpacing * static_cast<float>(app()->Game->MenuItem);
  Scene->DrawGlowText(kAlignLeft, ">", kCursorX, cursorY, kTextSize);
}
