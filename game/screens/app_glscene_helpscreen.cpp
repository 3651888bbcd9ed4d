/*
 * Draws the help screen in one of two game states: the button layout with the keys bound now, plus
 * a pad column when a pad is connected, and the power-up hints with their icons. All text goes
 * through the scene's glowing text. Icons, kIconNames and kHints line up by index.
 */
#include "game/screens/app_glscene_helpscreen.h"

#include "engine/gl/gl_main.h"
#include "engine/gl/resource_texture.h"
#include "engine/gl2d/gl_2D.h"
#include "game/app_game_main.h"
#include "game/screens/app_glscene_main.h"

namespace {
// Index i names the texture loaded into Icons[i] and must stay in step with kHints[i]; both arrays
// have as many entries as Icons.
constexpr const char* kIconNames[6] = {"textures\\menu\\hourglass", "textures\\menu\\mosaic",
                                       "textures\\menu\\bomb",      "textures\\menu\\crystal",
                                       "textures\\menu\\concave",   "textures\\menu\\flower"};
constexpr const char* kHints[6] = {"Slow down time",           "Activate mosaic mode",      "Destroy all crystals",
                                   "Grow Crystals from Walls", "Makes the paddles concave", "Flower Power!!!"};
constexpr float kTextSize = 1.5f;
constexpr float kPadKeyX = 400.0f;     // right edge of the key column beside a pad's buttons
constexpr float kPadButtonX = 570.0f;  // right edge of the pad's buttons
}  // namespace

KAGLSHelpScreen::KAGLSHelpScreen(KAGLScene* scene, const KAGame& game)
    : KEXObject(scene, "GL Help Screen"), Scene(scene), game_(game) {}

KAGLSHelpScreen::~KAGLSHelpScreen() {
  // Each slot is set back to null after deleting, so no slot holds a freed pointer; slots never
  // loaded are null, and deleting them does nothing.
  for (KRTexture*& icon : Icons) {
    delete icon;
    icon = nullptr;
  }
}

void KAGLSHelpScreen::LoadResources() {
  for (size_t i = 0; i < Icons.size(); ++i) Icons[i] = new KRTexture(kIconNames[i], this);
}

void KAGLSHelpScreen::Render() {
  const int32_t state = game_.State;
  // The state holds one value, so at most one of the two views is drawn per frame.
  if (state == kStateHelp) RenderButtonLayout();
  if (state == kStateHints) RenderHints();
}

void KAGLSHelpScreen::RenderButtonLayout() {
  struct TBlock {
    int32_t Number;
    float Y;
  };
  // Player 1's block starts at y 100 and player 2's at 220; each has its Up row 30 below the
  // heading and its Down row 60 below.
  constexpr TBlock kBlocks[2] = {{1, 100.0f}, {2, 220.0f}};
  // With a pad connected the keys move left to make room for the pad's buttons, and two rows follow.
  const bool pad = game_.PadConnected();
  const float keyX = pad ? kPadKeyX : 480.0f;
  Scene->DrawGlowText(kAlignLeft, "Button Layout:", 100, 50, kTextSize);
  for (const TBlock& block : kBlocks) {
    Scene->DrawGlowText(kAlignLeft, "Player " + std::to_string(block.Number) + ":", 140, block.Y, kTextSize);
    Scene->DrawGlowText(kAlignLeft, "Up:", 180, block.Y + 30, kTextSize);
    Scene->DrawGlowText(kAlignLeft, "Down:", 180, block.Y + 60, kTextSize);
    // The keys bound now: the shipped ones read "W", "S", "Up", "Down".
    const int32_t first = 2 * (block.Number - 1);
    Scene->DrawGlowText(kAlignRight, Scene->KeyName(first), keyX, block.Y + 30, kTextSize);
    Scene->DrawGlowText(kAlignRight, Scene->KeyName(first + 1), keyX, block.Y + 60, kTextSize);
    if (pad) {
      Scene->DrawGlowText(kAlignRight, "D-pad Up", kPadButtonX, block.Y + 30, kTextSize);
      Scene->DrawGlowText(kAlignRight, "D-pad Down", kPadButtonX, block.Y + 60, kTextSize);
    }
  }
  Scene->DrawGlowText(kAlignLeft, "Accept:", 140, 370, kTextSize);
  Scene->DrawGlowText(kAlignRight, "Return", keyX, 370, kTextSize);
  Scene->DrawGlowText(kAlignLeft, "Cancel:", 140, 400, kTextSize);
  Scene->DrawGlowText(kAlignRight, "Escape", keyX, 400, kTextSize);
  // The column headings and the Pause and Help rows appear only with a pad.
  if (pad) RenderPadRows();
}

void KAGLSHelpScreen::RenderPadRows() {
  // The headings at y 75 fall between the title at 50 and player 1's block at 100; Pause and Help
  // continue the 30-unit steps of Accept at 370 and Cancel at 400.
  Scene->DrawGlowText(kAlignRight, "Keys", kPadKeyX, 75, kTextSize);
  Scene->DrawGlowText(kAlignRight, "Pad", kPadButtonX, 75, kTextSize);
  Scene->DrawGlowText(kAlignRight, "A", kPadButtonX, 370, kTextSize);
  Scene->DrawGlowText(kAlignRight, "B", kPadButtonX, 400, kTextSize);
  Scene->DrawGlowText(kAlignLeft, "Pause:", 140, 430, kTextSize);
  Scene->DrawGlowText(kAlignRight, "P", kPadKeyX, 430, kTextSize);
  Scene->DrawGlowText(kAlignRight, "Start", kPadButtonX, 430, kTextSize);
  Scene->DrawGlowText(kAlignLeft, "Help:", 140, 460, kTextSize);
  Scene->DrawGlowText(kAlignRight, "F1", kPadKeyX, 460, kTextSize);
  Scene->DrawGlowText(kAlignRight, "Back", kPadButtonX, 460, kTextSize);
}

void KAGLSHelpScreen::RenderHints() {
  GL_2DSystem* system2D = kexgl()->System2D;
  for (size_t i = 0; i < Icons.size(); ++i) {
    // Icon i spans y 145 + 50i to 185 + 50i at x 100..140, and its hint at y 160 + 50i starts at x
    // 150, just right of it; icon 5, for example, spans 395..435 with its text at 410.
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
