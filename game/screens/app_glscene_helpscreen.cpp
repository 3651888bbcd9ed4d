#include "game/screens/app_glscene_helpscreen.h"

#include "app/app_main.h"
#include "engine/gl/gl_main.h"
#include "engine/gl/resource_texture.h"
#include "engine/gl2d/gl_2D.h"
#include "game/app_game_main.h"
#include "game/screens/app_glscene_main.h"

namespace {
constexpr const char* kIconNames[6] = {"textures\\menu\\hourglass", "textures\\menu\\mosaic",
                                       "textures\\menu\\bomb",      "textures\\menu\\crystal",
                                       "textures\\menu\\concave",   "textures\\menu\\flower"};
constexpr const char* kHints[6] = {"Slow down time",           "Activate mosaic mode",      "Destroy all crystals",
                                   "Grow Crystals from Walls", "Makes the paddles concave", "Flower Power!!!"};
constexpr float kTextSize = 1.5f;
}  // namespace

KAGLSHelpScreen::KAGLSHelpScreen(KAGLScene* scene) : KEXObject(scene, "GL Help Screen"), Scene(scene) {}

KAGLSHelpScreen::~KAGLSHelpScreen() {
  for (KRTexture*& icon : Icons) {
    delete icon;
    icon = nullptr;
  }
}

void KAGLSHelpScreen::LoadResources() {
  for (size_t i = 0; i < Icons.size(); ++i) Icons[i] = new KRTexture(kIconNames[i], this);
}

void KAGLSHelpScreen::Render() {
  const int32_t state = app()->Game->State;
  if (state == kStateHelp) RenderButtonLayout();
  if (state == kStateHints) RenderHints();
}

void KAGLSHelpScreen::RenderButtonLayout() {
  struct TBlock {
    int32_t Number;
    const char* Up;
    const char* Down;
    float Y;
  };
  constexpr TBlock kBlocks[2] = {{1, "W", "S", 100.0f}, {2, "Up", "Down", 220.0f}};
  Scene->DrawGlowText(kAlignLeft, "Button Layout:", 100, 50, kTextSize);
  for (const TBlock& block : kBlocks) {
    Scene->DrawGlowText(kAlignLeft, "Player " + std::to_string(block.Number) + ":", 140, block.Y, kTextSize);
    Scene->DrawGlowText(kAlignLeft, "Up:", 180, block.Y + 30, kTextSize);
    Scene->DrawGlowText(kAlignLeft, "Down:", 180, block.Y + 60, kTextSize);
    Scene->DrawGlowText(kAlignRight, block.Up, 480, block.Y + 30, kTextSize);
    Scene->DrawGlowText(kAlignRight, block.Down, 480, block.Y + 60, kTextSize);
  }
  Scene->DrawGlowText(kAlignLeft, "Accept:", 140, 370, kTextSize);
  Scene->DrawGlowText(kAlignRight, "Return", 480, 370, kTextSize);
  Scene->DrawGlowText(kAlignLeft, "Cancel:", 140, 400, kTextSize);
  Scene->DrawGlowText(kAlignRight, "Escape", 480, 400, kTextSize);
}

void KAGLSHelpScreen::RenderHints() {
  GL_2DSystem* system2D = kexgl()->System2D;
  for (size_t i = 0; i < Icons.size(); ++i) {
    const float top = 145.0f + 50.0f * static_cast<float>(i);
    system2D->DrawTexturedQuad(Icons[i], 2, 100, top, 140, top + 40, {1.0f, 1.0f, 1.0f}, 1.0f);
  }
  Scene->DrawGlowText(kAlignLeft, "Hints for Power-Ups:", 70, 20, kTextSize);
  Scene->DrawGlowText(kAlignLeft, "Power-Ups are only active", 100, 70, kTextSize);
  Scene->DrawGlowText(kAlignLeft, "for a short time period!", 100, 100, kTextSize);
  for (size_t i = 0; i < Icons.size(); ++i) {
    Scene->DrawGlowText(kAlignLeft, kHints[i], 150, 160.0f + 50.0f * static_cast<float>(i), kTextSize);
  }
}
