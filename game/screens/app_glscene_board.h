#pragma once
// The playing screen: drifting background sprites, the game's entities and particles, the board frame.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/kex_object.h"
#include "engine/gl2d/gl_2D.h"
#include "game/app_particle_main.h"
#include "game/screens/app_glscene_main.h"

class KRTexture;
class KAGLScene;
class KAGame;

// One background sprite (not an engine object).
struct KAGLSBMonkey {
  float X = 0.0f, Y = 0.0f;
  float Angle = 0.0f;
  float Size = 0.0f;
  float Alpha = 0.0f;
  float VelocityX = 0.0f, VelocityY = 0.0f;
  KRTexture* Texture = nullptr;
};

class KAGLSBoard : public KEXObject {
 public:
  // The screen draws that game.
  KAGLSBoard(KAGLScene* scene, const KAGame& game);
  ~KAGLSBoard() override;

  void LoadResources();
  // The target the background sprites are drawn into at the effects' size, where that is smaller than
  // the picture and frames can be drawn into textures (made again when the picture's size changes).
  void CreateBackgroundLayer();
  // Rotation added to every background sprite in the next background draw.
  void SetBackgroundSpin(float value);
  void Render();
  void BuildBackground();
  // The background sprites into the background layer, where there is one (else false).
  bool DrawBackgroundLayer();
  // The background onto the frame: the layer added and darkened, or the sprites themselves.
  void DrawBackgroundOnFrame(bool layered);
  void DrawBackgroundSprites(float flowerTime);
  void LimitToShownBackground(int32_t viewLeft, int32_t viewBottom, int32_t viewWidth, int32_t viewHeight,
                              int32_t margin) const;
  // The part of a background picture outside which every texel is black, read from its texels once.
  static TTextureWindow FindShownWindow(KRTexture* texture);
  // Moves one sprite by a frame and wraps it around the screen edges.
  void MoveSprite(KAGLSBMonkey& sprite, float frameTime) const;
  void DrawEntities();
  void DrawParticles();
  void DrawFrame();
  // The board texture loaded under that resource name, or none.
  KRTexture* TextureNamed(std::string_view name) const;

  KAGLScene* Scene = nullptr;
  KRTexture* Paddle = nullptr;
  KRTexture* Ball = nullptr;
  KRTexture* BoardImage = nullptr;
  KRTexture* WallImpact = nullptr;
  KRTexture* PaddleImpact = nullptr;
  KRTexture* Trail = nullptr;
  KRTexture* Warp = nullptr;
  KRTexture* Monkey = nullptr;
  KRTexture* Banana = nullptr;
  float BackgroundSpinStep = 0.0f;
  KRTexture* Crystal = nullptr;
  std::array<KRTexture*, kParticleTextureNames.size()> ParticleTextures{};
  KRTexture* Icon = nullptr;
  KRTexture* IconChess = nullptr;
  KRTexture* IconFlower = nullptr;
  KRTexture* IconHourglass = nullptr;
  KRTexture* IconCrystal = nullptr;
  KRTexture* IconConcave = nullptr;
  KRTexture* IconBomb = nullptr;
  KRTexture* Flower = nullptr;
  KRTexture* FlowerPower = nullptr;
  std::vector<KAGLSBMonkey> BackgroundSprites;
  // Where the monkey, banana and flower pictures hold anything: the sprites' quads cover only that.
  TTextureWindow MonkeyShown, BananaShown, FlowerShown;
  KRTexture* BackgroundLayer = nullptr;
  TPreparedPicture PreparedBoard;

 private:
  const KAGame& game_;
  // Where the picture lies in what is drawn into: the frame, or the frame copy drawn into from its corner.
  int32_t ViewLeft() const;
  int32_t ViewBottom() const;
  bool drawingIntoCopy_ = false;
  struct TTextureSlot {
    const char* Name;
    KRTexture* KAGLSBoard::*Field;
  };
  // Every texture of the board in loading order, except the particle textures.
  static const std::array<TTextureSlot, 19> kTextures;
};
