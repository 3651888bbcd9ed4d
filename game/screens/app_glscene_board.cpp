#include "game/screens/app_glscene_board.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "engine/gl/gl_main.h"
#include "engine/gl/gl_materialengine.h"
#include "engine/gl/gl_rendertotexture.h"
#include "engine/gl/gl_shaderengine.h"
#include "engine/gl/gl_textureengine.h"
#include "engine/gl/resource_texture.h"
#include "engine/gl2d/gl_2D.h"
#include "engine/math/math_random.h"
#include "engine/services/resource_list.h"
#include "game/app_entity_main.h"
#include "game/app_game_main.h"
#include "game/app_particle_main.h"
#include "game/screens/app_glscene_main.h"
#include "game/screens/app_glscene_postprocess.h"

namespace {
const vec3 kWhite = {1.0f, 1.0f, 1.0f};
const vec3 kBlack = {0.0f, 0.0f, 0.0f};
constexpr int kColumns = 10;
constexpr int kRows = 8;
constexpr float kCellWidth = 84.0f;
constexpr float kCellHeight = 85.0f;
// The board picture and the black bars beside it.
constexpr float kBoardLeft = 40.0f, kBoardTop = -20.0f, kBoardRight = 600.0f, kBoardBottom = 540.0f;
}  // namespace

// Loading order: the first ten entries (paddle ... crystal), the particle textures, then the rest.
const std::array<KAGLSBoard::TTextureSlot, 19> KAGLSBoard::kTextures = {{
    {"textures\\objects\\paddle", &KAGLSBoard::Paddle},
    {"textures\\objects\\ball", &KAGLSBoard::Ball},
    {"textures\\objects\\board", &KAGLSBoard::BoardImage},
    {"textures\\objects\\wallimpact", &KAGLSBoard::WallImpact},
    {"textures\\objects\\paddleimpact", &KAGLSBoard::PaddleImpact},
    {"textures\\objects\\trail", &KAGLSBoard::Trail},
    {"textures\\objects\\warp", &KAGLSBoard::Warp},
    {"textures\\objects\\monkey", &KAGLSBoard::Monkey},
    {"textures\\objects\\banana", &KAGLSBoard::Banana},
    {"textures\\objects\\crystal", &KAGLSBoard::Crystal},
    {"textures\\objects\\icon", &KAGLSBoard::Icon},
    {"textures\\objects\\icon_chess", &KAGLSBoard::IconChess},
    {"textures\\objects\\icon_flower", &KAGLSBoard::IconFlower},
    {"textures\\objects\\icon_hourglass", &KAGLSBoard::IconHourglass},
    {"textures\\objects\\icon_crystal", &KAGLSBoard::IconCrystal},
    {"textures\\objects\\icon_concave", &KAGLSBoard::IconConcave},
    {"textures\\objects\\icon_bomb", &KAGLSBoard::IconBomb},
    {"textures\\objects\\flower", &KAGLSBoard::Flower},
    {"textures\\objects\\flowerpower", &KAGLSBoard::FlowerPower},
}};

KAGLSBoard::KAGLSBoard(KAGLScene* scene, const KAGame& game)
    : KEXObject(scene, "GL Board"), Scene(scene), game_(game) {}

KAGLSBoard::~KAGLSBoard() {
  BackgroundSprites.clear();
  delete BackgroundLayer;
  for (const TTextureSlot& slot : kTextures) {
    delete (this->*slot.Field);
    this->*slot.Field = nullptr;
  }
  for (KRTexture*& texture : ParticleTextures) {
    delete texture;
    texture = nullptr;
  }
}

void KAGLSBoard::LoadResources() {
  constexpr size_t kBeforeParticles = 10;  // paddle ... crystal
  for (size_t i = 0; i < kBeforeParticles; ++i) this->*kTextures[i].Field = new KRTexture(kTextures[i].Name, this);
  for (size_t i = 0; i < ParticleTextures.size(); ++i) ParticleTextures[i] = new KRTexture(kParticleTextureNames[i], this);
  for (size_t i = kBeforeParticles; i < kTextures.size(); ++i) {
    this->*kTextures[i].Field = new KRTexture(kTextures[i].Name, this);
  }
  MonkeyShown = FindShownWindow(Monkey);
  BananaShown = FindShownWindow(Banana);
  FlowerShown = FindShownWindow(Flower);
  BuildBackground();
  CreateBackgroundLayer();
}

// The sprites are added, so black texels change nothing. The window keeps a margin of black texels
// around what shows, wide enough that every texel a fragment outside it filters from (up to three
// mipmap levels down, far more than the sprites are reduced) is black: the picture is the same.
TTextureWindow KAGLSBoard::FindShownWindow(KRTexture* texture) {
  if (texture == nullptr || texture->Name == 0) return {};
  kexgl()->TextureEngine->BindSingle(texture);
  GLint width = 0, height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  if (width <= 0 || height <= 0) return {};
  std::vector<uint8_t> texels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  int32_t first = width, last = -1, firstRow = height, lastRow = -1;
  for (int32_t row = 0; row < height; ++row) {
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x);
      const uint8_t* texel = &texels[at * 4];
      if (texel[0] == 0 && texel[1] == 0 && texel[2] == 0) continue;
      first = std::min(first, x);
      last = std::max(last, x);
      firstRow = std::min(firstRow, row);
      lastRow = std::max(lastRow, row);
    }
  }
  if (last < 0) return {};
  constexpr int32_t kMargin = 8;  // a texel of mipmap level 3 spans eight of the picture, on multiples of eight
  auto down = [](int32_t at) { return static_cast<float>(std::max(0, (at - kMargin) / kMargin * kMargin)); };
  auto up = [](int32_t at, int32_t size) {
    return static_cast<float>(std::min(size, (at + 1 + 2 * kMargin - 1) / kMargin * kMargin));
  };
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  return {down(first) / w, down(firstRow) / h, up(last, width) / w, up(lastRow, height) / h};
}

void KAGLSBoard::CreateBackgroundLayer() {
  delete BackgroundLayer;
  BackgroundLayer = nullptr;
  GLRenderToTexture& targets = *Scene->RenderToTexture;
  const vec2 size = Scene->EffectSize();
  const TDisplaySettings& picture = kexgl()->Display;
  // A picture no larger than the layer gains nothing from it.
  const bool reduced = size.x < static_cast<float>(picture.Width) || size.y < static_cast<float>(picture.Height);
  if (!reduced || !targets.CanDrawIntoTextures()) return;
  targets.CreateTarget(BackgroundLayer, static_cast<int32_t>(size.x), static_cast<int32_t>(size.y), true, true);
}

KRTexture* KAGLSBoard::TextureNamed(std::string_view name) const {
  for (const TTextureSlot& slot : kTextures) {
    if (name == slot.Name) return this->*slot.Field;
  }
  for (size_t i = 0; i < ParticleTextures.size(); ++i) {
    if (name == kParticleTextureNames[i]) return ParticleTextures[i];
  }
  return nullptr;
}

void KAGLSBoard::BuildBackground() {
  BackgroundSprites.clear();
  BackgroundSprites.reserve(kColumns * kRows);
  for (int layer = 0; layer < 2; ++layer) {
    for (int j = 0; j < kColumns; ++j) {
      for (int k = 0; k < kRows; ++k) {
        const bool firstLayerCell = (j % 2) == (k % 2);
        if (firstLayerCell != (layer == 0)) continue;
        KAGLSBMonkey sprite;
        sprite.X = static_cast<float>(j) * kCellWidth - 100.0f + KMRandom::CosmeticFloat(0.0f, kCellWidth);
        sprite.Y = static_cast<float>(k) * kCellHeight - 100.0f + KMRandom::CosmeticFloat(0.0f, kCellHeight);
        sprite.Angle = KMRandom::CosmeticFloat(0.0f, 360.0f);
        sprite.Size = KMRandom::CosmeticFloat(70.0f, 100.0f);
        sprite.Alpha = KMRandom::CosmeticFloat(0.7f, 1.0f);
        sprite.VelocityX = KMRandom::CosmeticFloat(-100.0f, 100.0f);
        sprite.VelocityY = KMRandom::CosmeticFloat(-100.0f, 100.0f);
        sprite.Texture = layer == 0 ? Monkey : Banana;
        BackgroundSprites.push_back(sprite);
      }
    }
  }
}

void KAGLSBoard::SetBackgroundSpin(float value) { BackgroundSpinStep = kex()->Timer->FrameTime * value * 0.08f; }

void KAGLSBoard::Render() {
  // The background layer is drawn before anything goes into the frame copy: each change of what is drawn
  // into makes the driver finish the drawing so far, which would write out the copy's clear as a pass.
  const bool layered = DrawBackgroundLayer();
  drawingIntoCopy_ = Scene->PostProcess->BeginBoard();
  DrawBackgroundOnFrame(layered);
  DrawEntities();
  DrawParticles();
  DrawFrame();
  Scene->PostProcess->RunPasses();
}

int32_t KAGLSBoard::ViewLeft() const { return drawingIntoCopy_ ? 0 : kexgl()->Display.Left; }

int32_t KAGLSBoard::ViewBottom() const { return drawingIntoCopy_ ? 0 : kexgl()->Display.Top; }

void KAGLSBoard::MoveSprite(KAGLSBMonkey& sprite, float frameTime) const {
  sprite.X += sprite.VelocityX * (frameTime * 4.0f);
  sprite.Y += sprite.VelocityY * (frameTime * 4.0f);
  sprite.Angle += BackgroundSpinStep;
  if (sprite.X < -100.0f) sprite.X = 740.0f;
  if (sprite.Y < -100.0f) sprite.Y = 580.0f;
  if (sprite.X > 740.0f) sprite.X = -100.0f;
  if (sprite.Y > 580.0f) sprite.Y = -100.0f;
}

// The sprites are added to the frame, which is then darkened. On a picture larger than 640 x 480 they add
// up in the background layer instead, at most 640 x 480 pixels, and one pass adds them to the frame and
// darkens it.
bool KAGLSBoard::DrawBackgroundLayer() {
  if (BackgroundLayer == nullptr) return false;
  KEXGL* glMain = kexgl();
  GLRenderToTexture& targets = *Scene->RenderToTexture;
  targets.BeginDrawing(BackgroundLayer);
  // The layer keeps no alpha, so that the frame's alpha is darkened as it always was.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  // Two texels more than shown, for the filtering when the layer is added.
  LimitToShownBackground(0, 0, BackgroundLayer->ContentWidth, BackgroundLayer->ContentHeight, 2);
  DrawBackgroundSprites(game_.FlowerTime);
  glMain->SetScissor(false);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  targets.EndDrawing();
  return true;
}

void KAGLSBoard::DrawBackgroundOnFrame(bool layered) {
  KEXGL* glMain = kexgl();
  const float flowerTime = game_.FlowerTime;
  const float darkness = flowerTime > 0.0f ? 0.25f : 0.13f;
  const TDisplaySettings& picture = glMain->Display;
  LimitToShownBackground(ViewLeft(), ViewBottom(), picture.Width, picture.Height, 1);
  if (!layered) {
    DrawBackgroundSprites(flowerTime);
    glMain->System2D->DrawQuad(kBlendModulate, kWhite, 0, 0, 640, 480, darkness);
    glMain->SetScissor(false);
    return;
  }
  // frame = (frame + layer) x darkness. The frame copy is transparent black here, so the darkened layer is
  // written over it without blending; elsewhere a blend colour darkens, or where the driver has none the
  // layer is added and then darkened. The material stays a blended one either way: an unblended one would
  // bring the alpha test, which drops the layer's texels (their alpha is zero).
  GLMaterialEngine* materials = glMain->MaterialEngine;
  materials->Reset();
  materials->SetUnlit();
  materials->SetTexelTimesColour();
  materials->SetBlend(kBlendAdditive, kWhite, 1.0f);
  materials->AddTexture(BackgroundLayer);
  materials->Apply();
  if (drawingIntoCopy_) {
    glMain->SetBlending(false);
    glColor4f(darkness, darkness, darkness, 1.0f);
    KAGLScene::DrawTextureOverScreen(*BackgroundLayer);
  } else {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const bool darkened = glMain->SetTintBlend({darkness, darkness, darkness});
    if (!darkened) glBlendFunc(GL_ONE, GL_ONE);
    KAGLScene::DrawTextureOverScreen(*BackgroundLayer);
    if (!darkened) glMain->System2D->DrawQuad(kBlendModulate, kWhite, 0, 0, 640, 480, darkness);
  }
  glMain->ShaderEngine->BindFragmentProgram(nullptr);
  glMain->SetScissor(false);
}

// The black bars and the opaque rows of the board picture at the top and the bottom cover whatever is
// drawn under them, colours and alpha: the background is drawn only between them (in the view given, from
// its lower left corner, a margin of pixels more), once the board picture is prepared for this picture size.
void KAGLSBoard::LimitToShownBackground(int32_t viewLeft, int32_t viewBottom, int32_t viewWidth, int32_t viewHeight,
                                        int32_t margin) const {
  const TDisplaySettings& picture = kexgl()->Display;
  const TPreparedPicture& board = PreparedBoard;
  if (board.Layer == nullptr || board.Failed || board.PictureWidth != picture.Width ||
      board.PictureHeight != picture.Height) {
    return;
  }
  const float perUnitX = static_cast<float>(viewWidth) / 640.0f, perUnitY = static_cast<float>(viewHeight) / 480.0f;
  auto below = [](float at) { return static_cast<int32_t>(std::floor(at)); };
  auto above = [](float at) { return static_cast<int32_t>(std::ceil(at)); };
  const int32_t left = below(static_cast<float>(viewLeft) + kBoardLeft * perUnitX) - margin;
  const int32_t right = above(static_cast<float>(viewLeft) + kBoardRight * perUnitX) + margin;
  const int32_t bottom = below(static_cast<float>(viewBottom) + (480.0f - board.ClearBottom) * perUnitY) - margin;
  const int32_t top = above(static_cast<float>(viewBottom) + (480.0f - board.ClearTop) * perUnitY) + margin;
  kexgl()->SetScissor(true, left, bottom, right - left, top - bottom);
}

void KAGLSBoard::DrawBackgroundSprites(float flowerTime) {
  KEXGL* glMain = kexgl();
  GLMaterialEngine* materials = glMain->MaterialEngine;
  materials->Reset();
  materials->SetUnlit();
  materials->SetBlend(kBlendAdditive, kWhite, 1.0f);
  materials->Apply();
  GLTextureEngine* textures = glMain->TextureEngine;
  GL_2DSystem* system2D = glMain->System2D;
  // One draw per run of sprites with the same picture (all flowers under flower power).
  const float frameTime = kex()->Timer->FrameTime;
  const KRTexture* previous = nullptr;
  system2D->BeginQuads(true);
  for (KAGLSBMonkey& sprite : BackgroundSprites) {
    KRTexture* texture = flowerTime > 0.0f ? Flower : sprite.Texture;
    const TTextureWindow& shown = texture == Flower ? FlowerShown : texture == Monkey ? MonkeyShown : BananaShown;
    if (texture != previous) {
      system2D->EndQuads();
      textures->BindSingle(texture);
      previous = texture;
    }
    MoveSprite(sprite, frameTime);
    system2D->AddTurnedSquarePart({sprite.X, sprite.Y}, 0.7f * sprite.Size, sprite.Angle, true, shown, kWhite,
                                  0.7f * sprite.Alpha);
  }
  system2D->EndQuads();
}

void KAGLSBoard::DrawEntities() {
  glPushMatrix();
  glTranslatef(320.0f, 260.0f, 0.0f);
  for (int32_t i = 0; i <= game_.LastEntity(); ++i) game_.EntityAt(i)->Draw();
  glPopMatrix();
}

void KAGLSBoard::DrawParticles() {
  glPushMatrix();
  glTranslatef(320.0f, 260.0f, 0.0f);
  for (int32_t i = 0; i <= game_.LastParticle(); ++i) game_.ParticleAt(i)->Draw();
  glPopMatrix();
}

void KAGLSBoard::DrawFrame() {
  GL_2DSystem* system2D = kexgl()->System2D;
  system2D->DrawQuad(kBlendOpaque, kBlack, 0, 0, kBoardLeft, 480, 1.0f);
  system2D->DrawQuad(kBlendOpaque, kBlack, kBoardRight, 0, 640, 480, 1.0f);
  Scene->DrawPreparedPicture(PreparedBoard, BoardImage, kBoardLeft, kBoardTop, kBoardRight, kBoardBottom, 1.0f);
}
