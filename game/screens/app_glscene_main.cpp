#include "game/screens/app_glscene_main.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "engine/gl/gl_gammacorrection.h"
#include "engine/gl/gl_main.h"
#include "engine/gl/gl_materialengine.h"
#include "engine/gl/gl_rendertotexture.h"
#include "engine/gl/gl_shaderengine.h"
#include "engine/gl/gl_stencilbuffer.h"
#include "engine/gl/gl_textureengine.h"
#include "engine/gl/gl_vsync.h"
#include "engine/gl/resource_texture.h"
#include "engine/gl2d/gl_2D.h"
#include "engine/gl2d/gl_2D_font.h"
#include "engine/gl2d/gl_2D_screen.h"
#include "engine/gl2d/resource_font.h"
#include "engine/input/input_keyboard.h"
#include "engine/math/kex_math.h"
#include "engine/math/math_random.h"
#include "game/app_game_player.h"
#include "game/app_net_session.h"
#include "game/screens/app_glscene_blur.h"
#include "game/screens/app_glscene_board.h"
#include "game/screens/app_glscene_flash.h"
#include "game/screens/app_glscene_glow.h"
#include "game/screens/app_glscene_helpscreen.h"
#include "game/screens/app_glscene_highscore.h"
#include "game/screens/app_glscene_matchend.h"
#include "game/screens/app_glscene_menu.h"
#include "game/screens/app_glscene_postprocess.h"

namespace {
constexpr const char* kFontName = "Default";
constexpr const char* kFontPath = "textures\\fonts\\emulator";
const vec3 kWhite = {1.0f, 1.0f, 1.0f};
const vec3 kGrey = {0.6f, 0.6f, 0.6f};
constexpr float kHudY = 30.0f;
constexpr size_t kMaxHostAddresses = 4;
constexpr size_t kErrorLineCharacters = 36;  // at size 1.2, within the box
const std::string kComputer1 = "CPU 1";
const std::string kComputer2 = "CPU 2";

// The halo of a glowing text: 21 faint copies, 2.9 units apart, seven across and three down.
constexpr std::array<vec2, 21> HaloOffsets() {
  std::array<vec2, 21> offsets{};
  size_t n = 0;
  for (int i = -3; i <= 3; ++i) {
    for (int j = -1; j <= 1; ++j) offsets[n++] = {2.9f * static_cast<float>(i), 2.9f * static_cast<float>(j)};
  }
  return offsets;
}
constexpr std::array<vec2, 21> kHaloOffsets = HaloOffsets();
constexpr float kHaloAlpha = 0.07f;
constexpr float kHaloReachX = 3 * 2.9f, kHaloReachY = 2.9f;
// A glyph's quad reaches this far from its centre, in units of the text size.
constexpr float kGlyphHalfSize = 6.5f;

GL_2DSystem& System2D() { return *kexgl()->System2D; }
}  // namespace

KAGLScene::KAGLScene(KEXObject* owner, const std::string& name, KAGame& game) : GLScene(owner, name), game_(game) {
  RenderToTexture = new GLRenderToTexture(this);
  StencilBuffer = new GLStencilBuffer(this);
  VSync = new GLVSync(this);
  Gamma = new GLGammaCorrection(this);
  Blur = new KAGLSBlur(this, game);
  Glow = new KAGLSGlow(this);
  Board = new KAGLSBoard(this, game);
  Flash = new KAGLSFlash(this, game);
  Menu = new KAGLSMenu(this, game);
  HelpScreen = new KAGLSHelpScreen(this, game);
  HighScore = new KAGLSHighScore(this, game);
  PostProcess = new KAGLSPostProcess(this, game);
  MatchEnd = new KAGLSMatchEnd(this, game);
}

KAGLScene::~KAGLScene() {
  if (game_.GetView() == this) game_.SetView(nullptr);
  delete SceneTexture;
  for (THaloLayer& halo : haloLayers_) delete halo.Layer;
  delete Blur;
  delete Glow;
  delete Board;
  delete Flash;
  delete Menu;
  delete HelpScreen;
  delete HighScore;
  delete RenderToTexture;
  delete StencilBuffer;
  if (KEXGL* gl = kexgl()) gl->DisplayControl.DetachVSync(VSync);
  delete VSync;
  delete Gamma;
  delete PostProcess;
  delete MatchEnd;
}

void KAGLScene::Initialize() {
  GLScene::Initialize();
  System2D().Font->LoadFont(kFontPath, kFontName);
  RenderToTexture->CreateTarget(SceneTexture);
  StencilBuffer->StartUp();
  VSync->StartUpWith(game_.Options().VSync);
  kexgl()->DisplayControl.AttachVSync(VSync);
  Gamma->StartUpWith(game_.Picture().Gamma);
  Blur->LoadResources();
  Glow->LoadResources();
  Board->LoadResources();
  Flash->LoadResources();
  Menu->LoadResources();
  HelpScreen->LoadResources();
  HighScore->LoadResources();
  PostProcess->LoadResources();
  MatchEnd->LoadResources();
  game_.SetView(this);
}

void KAGLScene::FollowPictureSize() {
  const TDisplaySettings& picture = kexgl()->Display;
  if (SceneTexture != nullptr && SceneTexture->ContentWidth == picture.Width &&
      SceneTexture->ContentHeight == picture.Height) {
    return;
  }
  RenderToTexture->CreateTarget(SceneTexture);
  Blur->LoadResources();
  Board->CreateBackgroundLayer();
}

void KAGLScene::Render() {
  FollowPictureSize();
  GL_2DSystem& system2D = System2D();
  system2D.Begin2D();
  // Everything the scene draws lies flat at one depth, where the depth test lets every pixel through: off
  // while the scene draws, whatever the materials ask for, it saves testing the depth of each pixel, and
  // the frame copy the board may be drawn into needs no cleared depth.
  KEXGL* gl = kexgl();
  gl->Permissions.AllowDepthTest = false;
  gl->SetDepthTest(false);
  switch (game_.State) {
    case kStatePlay:
    case kStateServe:
      Board->Render();
      DrawHud();
      DrawOnlineHud();
      if (game_.Paused && !game_.ConfirmingQuit) DrawPaused();
      break;
    case kStateWinner:
      Board->Render();
      break;
    case kStateMainMenu:
      Menu->Render();
      break;
    case kStateOnline:
      Menu->RenderOnline();
      break;
    case kStateOptions:
      Menu->RenderOptions();
      break;
    case kStateHelp:
    case kStateHints:
      HelpScreen->Render();
      break;
    case kStateHighScores:
      HighScore->RenderTable();
      break;
    case kStateNameEntry:
      HighScore->RenderNameEntry();
      break;
    default:
      break;
  }
  if (!game_.Notice.empty()) DrawNotice(game_.Notice);
  if (HostWaiting()) DrawHostAddresses(game_.HostAddresses);
  Flash->WhiteFlashes = game_.Options().Flashes;
  Flash->Render();
  // The end of a match stands above everything on the board, the goal's flash included.
  if (game_.State == kStateWinner) MatchEnd->RenderWinner();
  if (game_.ConfirmingQuit && (game_.State == kStatePlay || game_.State == kStateServe)) {
    MatchEnd->RenderQuitQuestion();
  }
  if (!game_.OnlineError.empty()) DrawOnlineError(game_.OnlineError);
  if (!Blur->Render(TintColour())) DrawTint();
  Glow->Render();
  gl->Permissions.AllowDepthTest = true;
  gl->SetDepthTest(true);
  system2D.End2D();
}

void KAGLScene::DrawGlowText(int32_t alignment, std::string_view text, float x, float y, float size) {
  GL_2DSystem& system2D = System2D();
  KRFont* font = system2D.Font->FindFont(kFontName);
  const float g = KMRandom::CosmeticFloat(0.4f, 1.0f);
  if (font != nullptr) {
    font->SetStyle(kFontAdditive);
    if (!DrawPreparedHalo(*font, alignment, text, x, y, size, g)) {
      system2D.Font->DrawStringCopies(*font, alignment, x, y, {g, g, g}, kHaloAlpha, size, text,
                                      kHaloOffsets.data(), kHaloOffsets.size());
    }
  }
  system2D.DrawText(kFontName, alignment, x, y, kWhite, 1.0f, size, text);
  if (font != nullptr) font->SetStyle(kFontAverage);
}

// Additive blending of the copies adds grey x S to the frame's colours, S being the sum of the copies at full
// grey, and the same alpha whatever the grey. The layer keeps S / 2 (S reaches 1.47 where many copies
// overlap) and that alpha; two quads add grey x S / 2 each, the alpha once. As every copy only adds, a
// channel that saturates on the way saturates all the same at the end.
bool KAGLScene::DrawPreparedHalo(KRFont& font, int32_t alignment, std::string_view text, float x, float y,
                                 float size, float grey) {
  KEXGL* gl = kexgl();
  const TDisplaySettings& display = gl->Display;
  THaloLayer& halo = HaloLayerFor(alignment, text, x, y, size);
  if (halo.Layer == nullptr || halo.PictureWidth != display.Width || halo.PictureHeight != display.Height) {
    if (!PrepareHalo(halo, font)) return false;
  }
  GLMaterialEngine* materials = gl->MaterialEngine;
  materials->Reset();
  materials->SetUnlit();
  materials->SetBlend(kBlendAdditive, kWhite, 1.0f);
  materials->AddTexture(halo.Layer);
  materials->Apply();
  glColor4f(grey, grey, grey, 1.0f);
  gl->SetSeparateBlend(GL_ONE, GL_ONE, GL_ONE, GL_ONE);
  DrawLayerQuad(*halo.Layer, halo.Left, halo.Top, halo.Right, halo.Bottom);
  gl->SetSeparateBlend(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
  DrawLayerQuad(*halo.Layer, halo.Left, halo.Top, halo.Right, halo.Bottom);
  return true;
}

THaloLayer& KAGLScene::HaloLayerFor(int32_t alignment, std::string_view text, float x, float y, float size) {
  THaloLayer* chosen = &haloLayers_[0];
  ++haloClock_;
  for (THaloLayer& halo : haloLayers_) {
    if (halo.Layer != nullptr && halo.Alignment == alignment && halo.X == x && halo.Y == y && halo.Size == size &&
        halo.Text == text) {
      halo.LastUse = haloClock_;
      return halo;
    }
    if (halo.LastUse < chosen->LastUse) chosen = &halo;
  }
  delete chosen->Layer;
  chosen->Layer = nullptr;
  chosen->Text.assign(text);
  chosen->Alignment = alignment;
  chosen->X = x;
  chosen->Y = y;
  chosen->Size = size;
  chosen->LastUse = haloClock_;
  return *chosen;
}

// The copies drawn as on the frame, at half strength, into a layer whose texels lie on the picture's pixels.
bool KAGLScene::PrepareHalo(THaloLayer& halo, KRFont& font) {
  KEXGL* gl = kexgl();
  if (!RenderToTexture->CanDrawIntoTextures() || !gl->SetSeparateBlend(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO)) {
    return false;
  }
  const TDisplaySettings& display = gl->Display;
  const float sx = static_cast<float>(display.Width) / 640.0f, sy = static_cast<float>(display.Height) / 480.0f;
  const float width = GLFont::TextWidth(font, halo.Text, halo.Size);
  float left = halo.X;
  if (halo.Alignment == kAlignRight) left -= width;
  if (halo.Alignment == kAlignCentre) left -= width / 2.0f;
  const float reach = kGlyphHalfSize * halo.Size;
  const float leftPx = std::floor(std::max(left - reach - kHaloReachX, 0.0f) * sx);
  const float rightPx = std::ceil(std::min(left + width + reach + kHaloReachX, 640.0f) * sx);
  const float topPx = std::floor(std::max(halo.Y - reach - kHaloReachY, 0.0f) * sy);
  const float bottomPx = std::ceil(std::min(halo.Y + reach + kHaloReachY, 480.0f) * sy);
  if (rightPx <= leftPx || bottomPx <= topPx) return false;
  halo.Left = leftPx / sx;
  halo.Right = rightPx / sx;
  halo.Top = topPx / sy;
  halo.Bottom = bottomPx / sy;
  RenderToTexture->CreateTarget(halo.Layer, static_cast<int32_t>(rightPx - leftPx),
                                static_cast<int32_t>(bottomPx - topPx), false, true);
  halo.PictureWidth = display.Width;
  halo.PictureHeight = display.Height;
  BeginDrawingOver(halo.Layer, halo.Left, halo.Top, halo.Right, halo.Bottom);
  System2D().Font->DrawStringCopies(font, halo.Alignment, halo.X, halo.Y, {0.5f, 0.5f, 0.5f}, kHaloAlpha, halo.Size,
                                    halo.Text, kHaloOffsets.data(), kHaloOffsets.size());
  EndDrawingOver();
  return true;
}

// The layer's rows run from the place's bottom (its first row) to its top.
void KAGLScene::BeginDrawingOver(KRTexture* layer, float left, float top, float right, float bottom) {
  RenderToTexture->BeginDrawing(layer);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(left, right, bottom, top, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void KAGLScene::EndDrawingOver() {
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  RenderToTexture->EndDrawing();
}

void KAGLScene::DrawJoinPrompt(int32_t alignment, std::string_view upKey, std::string_view downKey, float x,
                               float y) {
  promptText_.assign("Press ").append(upKey).append(", ").append(downKey).append(" to enter game");
  System2D().DrawText(kFontName, alignment, x, y, kGrey, 1.0f, 1.2f, promptText_);
}

void KAGLScene::CaptureFrame() { RenderToTexture->CopyFrame(SceneTexture); }

vec2 KAGLScene::ScreenTexCoordScale() const {
  if (SceneTexture == nullptr || SceneTexture->Width <= 0 || SceneTexture->Height <= 0) return {1.0f, 1.0f};
  const TDisplaySettings& display = kexgl()->Display;
  return {static_cast<float>(display.Width) / static_cast<float>(SceneTexture->Width),
          static_cast<float>(display.Height) / static_cast<float>(SceneTexture->Height)};
}

vec2 KAGLScene::EffectSize() const {
  constexpr float kLargestWidth = 640.0f, kLargestHeight = 480.0f;
  const TDisplaySettings& picture = kexgl()->Display;
  const float width = static_cast<float>(std::max(picture.Width, 1));
  const float height = static_cast<float>(std::max(picture.Height, 1));
  const float scale = std::min({1.0f, kLargestWidth / width, kLargestHeight / height});
  return {std::max(1.0f, std::round(width * scale)), std::max(1.0f, std::round(height * scale))};
}

void KAGLScene::DrawTextureOverScreen(const KRTexture& texture) { DrawLayerQuad(texture, 0, 0, 640, 480); }

void KAGLScene::ForgetPreparedPicture(TPreparedPicture& prepared) {
  delete prepared.Layer;
  prepared = TPreparedPicture{};
}

// The part of the quad on the screen, drawn over transparent black as average blending would draw it,
// keeping its colours times its alpha and its alpha.
bool KAGLScene::PreparePicture(TPreparedPicture& prepared, KRTexture* picture, float left, float top, float right,
                               float bottom) {
  KEXGL* gl = kexgl();
  const TDisplaySettings& display = gl->Display;
  if (prepared.Layer != nullptr && prepared.PictureWidth == display.Width && prepared.PictureHeight == display.Height) {
    return true;
  }
  ForgetPreparedPicture(prepared);
  if (!RenderToTexture->CanDrawIntoTextures() || !gl->SetSeparateBlend(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO)) {
    prepared.Failed = true;
    return false;
  }
  const float scale = static_cast<float>(display.Width) / 640.0f;
  const float shownLeft = std::max(left, 0.0f), shownRight = std::min(right, 640.0f);
  const float shownTop = std::max(top, 0.0f), shownBottom = std::min(bottom, 480.0f);
  RenderToTexture->CreateTarget(prepared.Layer, static_cast<int32_t>(std::lround((shownRight - shownLeft) * scale)),
                                static_cast<int32_t>(std::lround((shownBottom - shownTop) * scale)), false, true);
  prepared.PictureWidth = display.Width;
  prepared.PictureHeight = display.Height;
  BeginDrawingOver(prepared.Layer, shownLeft, shownTop, shownRight, shownBottom);
  GLMaterialEngine* materials = gl->MaterialEngine;
  materials->Reset();
  materials->SetUnlit();
  materials->SetBlend(kBlendAverage, kWhite, 1.0f);
  materials->AddTexture(picture);
  materials->Apply();
  gl->SetSeparateBlend(GL_SRC_ALPHA, GL_ZERO, GL_ONE, GL_ZERO);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1);
  glVertex2f(left, top);
  glTexCoord2f(1, 1);
  glVertex2f(right, top);
  glTexCoord2f(1, 0);
  glVertex2f(right, bottom);
  glTexCoord2f(0, 0);
  glVertex2f(left, bottom);
  glEnd();
  FindSpans(prepared);
  const float unitsPerRow = (shownBottom - shownTop) / static_cast<float>(prepared.Layer->ContentHeight);
  prepared.ClearTop = shownTop + static_cast<float>(prepared.OpaqueTopRows) * unitsPerRow;
  prepared.ClearBottom = shownBottom - static_cast<float>(prepared.OpaqueBottomRows) * unitsPerRow;
  EndDrawingOver();
  return true;
}

namespace {
constexpr int32_t kJoinedGap = 8;          // columns of nothing inside one span rather than two spans
constexpr int32_t kLeastOpaqueSpan = 16;   // narrower opaque parts are drawn with their neighbours

// Splits the columns First to Last - 1 of a band into opaque spans of at least kLeastOpaqueSpan columns and
// blended spans between them.
void AddSpans(TPreparedPicture& prepared, const std::vector<uint8_t>& opaque, int32_t first, int32_t last,
              int32_t bottom, int32_t top) {
  int32_t blendedFrom = first;
  for (int32_t column = first; column < last;) {
    if (opaque[column] == 0) {
      ++column;
      continue;
    }
    int32_t end = column;
    while (end < last && opaque[end] != 0) ++end;
    if (end - column >= kLeastOpaqueSpan) {
      if (column > blendedFrom) prepared.BlendedSpans.push_back({blendedFrom, column, bottom, top});
      prepared.OpaqueSpans.push_back({column, end, bottom, top});
      blendedFrom = end;
    }
    column = end;
  }
  if (last > blendedFrom) prepared.BlendedSpans.push_back({blendedFrom, last, bottom, top});
}

// A span with the same columns as one in the band below continues it: one taller quad instead of several.
void JoinBands(std::vector<TPreparedPicture::TSpan>& spans) {
  std::vector<TPreparedPicture::TSpan> joined;
  for (const TPreparedPicture::TSpan& span : spans) {
    auto below = std::find_if(joined.rbegin(), joined.rend(), [&](const TPreparedPicture::TSpan& other) {
      return other.Left == span.Left && other.Right == span.Right && other.Top == span.Bottom;
    });
    if (below != joined.rend()) {
      below->Top = span.Top;
    } else {
      joined.push_back(span);
    }
  }
  spans = std::move(joined);
}
}  // namespace

// Read once from the layer being drawn into.
void KAGLScene::FindSpans(TPreparedPicture& prepared) {
  const int32_t width = prepared.Layer->ContentWidth, height = prepared.Layer->ContentHeight;
  std::vector<uint32_t> texels(static_cast<size_t>(width) * static_cast<size_t>(height));
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  auto isOpaque = [](uint32_t texel) { return (texel & 0xFF000000u) == 0xFF000000u; };
  std::vector<uint8_t> shown(static_cast<size_t>(width)), opaque(static_cast<size_t>(width));
  for (int32_t bottom = 0; bottom < height; bottom += TPreparedPicture::kBandRows) {
    const int32_t top = std::min(height, bottom + TPreparedPicture::kBandRows);
    std::fill(shown.begin(), shown.end(), 0);
    std::fill(opaque.begin(), opaque.end(), 1);
    for (int32_t row = bottom; row < top; ++row) {
      const uint32_t* texel = &texels[static_cast<size_t>(row) * static_cast<size_t>(width)];
      for (int32_t x = 0; x < width; ++x) {
        if (texel[x] != 0) shown[x] = 1;
        if (!isOpaque(texel[x])) opaque[x] = 0;
      }
    }
    for (int32_t x = 0; x < width;) {
      if (shown[x] == 0) {
        ++x;
        continue;
      }
      int32_t lastShown = x;
      for (int32_t next = x + 1; next < width && next - lastShown <= kJoinedGap; ++next) {
        if (shown[next] != 0) lastShown = next;
      }
      AddSpans(prepared, opaque, x, lastShown + 1, bottom, top);
      x = lastShown + 1;
    }
  }
  JoinBands(prepared.OpaqueSpans);
  JoinBands(prepared.BlendedSpans);
  auto opaqueRow = [&](int32_t row) {
    const uint32_t* texel = &texels[static_cast<size_t>(row) * static_cast<size_t>(width)];
    return std::all_of(texel, texel + width, isOpaque);
  };
  int32_t opaqueBottom = 0, opaqueTop = 0;
  while (opaqueBottom < height && opaqueRow(opaqueBottom)) ++opaqueBottom;
  while (opaqueTop < height - opaqueBottom && opaqueRow(height - 1 - opaqueTop)) ++opaqueTop;
  prepared.OpaqueBottomRows = opaqueBottom;
  prepared.OpaqueTopRows = opaqueTop;
}

// frame = picture x alpha + frame x (1 - its alpha x alpha), and the frame's alpha as average blending
// leaves it: the same as drawing the picture itself. Where the picture is opaque and drawn at full alpha
// that is the picture, so those spans are written without blending.
void KAGLScene::DrawPreparedPicture(TPreparedPicture& prepared, KRTexture* picture, float left, float top,
                                    float right, float bottom, float alpha) {
  if (prepared.Failed || !PreparePicture(prepared, picture, left, top, right, bottom)) {
    System2D().DrawTexturedQuad(picture, kBlendAverage, left, top, right, bottom, kWhite, alpha);
    return;
  }
  KEXGL* gl = kexgl();
  GLMaterialEngine* materials = gl->MaterialEngine;
  materials->Reset();
  materials->SetUnlit();
  materials->SetTexelTimesColour();
  materials->SetBlend(kBlendAverage, kWhite, 1.0f);
  materials->AddTexture(prepared.Layer);
  materials->Apply();
  glColor4f(alpha, alpha, alpha, alpha);
  gl->SetSeparateBlend(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  const float shownLeft = std::max(left, 0.0f), shownRight = std::min(right, 640.0f);
  const float shownTop = std::max(top, 0.0f), shownBottom = std::min(bottom, 480.0f);
  if (alpha < 1.0f) DrawSpans(prepared, prepared.OpaqueSpans, shownLeft, shownTop, shownRight, shownBottom);
  DrawSpans(prepared, prepared.BlendedSpans, shownLeft, shownTop, shownRight, shownBottom);
  if (alpha >= 1.0f) {
    gl->SetBlending(false);
    DrawSpans(prepared, prepared.OpaqueSpans, shownLeft, shownTop, shownRight, shownBottom);
  }
  gl->ShaderEngine->BindFragmentProgram(nullptr);
}

void KAGLScene::DrawSpans(const TPreparedPicture& prepared, const std::vector<TPreparedPicture::TSpan>& spans,
                          float left, float top, float right, float bottom) {
  const KRTexture& layer = *prepared.Layer;
  const float unitsPerColumn = (right - left) / static_cast<float>(layer.ContentWidth);
  const float unitsPerRow = (bottom - top) / static_cast<float>(layer.ContentHeight);
  const float u = 1.0f / static_cast<float>(layer.Width), v = 1.0f / static_cast<float>(layer.Height);
  GL_2DSystem& system2D = *kexgl()->System2D;
  system2D.BeginQuads(false);
  for (const TPreparedPicture::TSpan& span : spans) {
    const auto x0 = static_cast<float>(span.Left), x1 = static_cast<float>(span.Right);
    const auto y0 = static_cast<float>(span.Bottom), y1 = static_cast<float>(span.Top);
    const float quadLeft = left + x0 * unitsPerColumn, quadRight = left + x1 * unitsPerColumn;
    const float quadBottom = bottom - y0 * unitsPerRow, quadTop = bottom - y1 * unitsPerRow;
    system2D.AddQuad({vec2{quadLeft, quadBottom}, vec2{quadRight, quadBottom}, vec2{quadRight, quadTop},
                      vec2{quadLeft, quadTop}},
                     {vec2{x0 * u, y0 * v}, vec2{x1 * u, y0 * v}, vec2{x1 * u, y1 * v}, vec2{x0 * u, y1 * v}});
  }
  system2D.EndQuads();
}

// A layer drawn into with the place's bottom on its first row, shown on that place.
void KAGLScene::DrawLayerQuad(const KRTexture& layer, float left, float top, float right, float bottom) {
  const float su = GLRenderToTexture::ContentScaleX(layer);
  const float sv = GLRenderToTexture::ContentScaleY(layer);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(left, bottom);
  glTexCoord2f(su, 0);
  glVertex2f(right, bottom);
  glTexCoord2f(su, sv);
  glVertex2f(right, top);
  glTexCoord2f(0, sv);
  glVertex2f(left, top);
  glEnd();
}

void KAGLScene::DrawScreenQuad() {
  GLTextureEngine* textures = kexgl()->TextureEngine;
  const vec2 scale = ScreenTexCoordScale();
  glBegin(GL_QUADS);
  textures->MultiTexCoord2(0, 0, 0);
  textures->MultiTexCoord2(1, 0, 0);
  glVertex2f(0, 480);
  textures->MultiTexCoord2(0, scale.x, 0);
  textures->MultiTexCoord2(1, 1, 0);
  glVertex2f(640, 480);
  textures->MultiTexCoord2(0, scale.x, scale.y);
  textures->MultiTexCoord2(1, 1, 1);
  glVertex2f(640, 0);
  textures->MultiTexCoord2(0, 0, scale.y);
  textures->MultiTexCoord2(1, 0, 1);
  glVertex2f(0, 0);
  glEnd();
}

void KAGLScene::DrawHud() {
  const KAGame& game = game_;
  if (game.Player1 == nullptr || game.Player2 == nullptr) return;
  GL_2DSystem& system2D = System2D();
  const bool promptPhase = KEXMath::FracPart(kex()->Timer->Elapsed) >= 0.5f;
  if (promptPhase && !game.Player1->IsHuman()) {
    FollowKeyNames(game.Options());
    DrawJoinPrompt(kAlignRight, keyNames_[0], keyNames_[1], 280, kHudY);
  } else {
    system2D.DrawText(kFontName, kAlignRight, 280, kHudY, kWhite, 1.0f, 1.3f, HudName(game, *game.Player1));
  }
  system2D.DrawText(kFontName, kAlignRight, 315, kHudY, kWhite, 1.0f, 1.6f, std::to_string(game.Player1->Score));
  system2D.DrawText(kFontName, kAlignCentre, 320, kHudY, kWhite, 1.0f, 1.6f, ":");
  system2D.DrawText(kFontName, kAlignLeft, 325, kHudY, kWhite, 1.0f, 1.6f, std::to_string(game.Player2->Score));
  if (promptPhase && !game.Player2->IsHuman()) {
    FollowKeyNames(game.Options());
    DrawJoinPrompt(kAlignLeft, keyNames_[2], keyNames_[3], 360, kHudY);
  } else {
    system2D.DrawText(kFontName, kAlignLeft, 360, kHudY, kWhite, 1.0f, 1.3f, HudName(game, *game.Player2));
  }
  const int32_t limit = game.MatchSettings().ScoreLimit;
  if (limit != ka::match::kNoScoreLimit && game.LocalSide == 0) {
    if (limit != hudLimit_) {
      hudLimit_ = limit;
      limitText_ = "first to " + std::to_string(limit);
    }
    system2D.DrawText(kFontName, kAlignCentre, 320, kHudY + 22.0f, kGrey, 1.0f, 1.0f, limitText_);
  }
}

// Online, both machines show the same match: each marks the side its player steers, and a side the
// computer took over says so in place of the player's name.
void KAGLScene::DrawOnlineHud() {
  const KAGame& game = game_;
  if (game.LocalSide == 0 || game.Player1 == nullptr || game.Player2 == nullptr) return;
  GL_2DSystem& system2D = System2D();
  const KAGPlayer* local = game.GetPlayer(game.LocalSide);
  if (local != nullptr && local->IsHuman()) {
    const bool left = game.LocalSide == 1;
    system2D.DrawText(kFontName, left ? kAlignRight : kAlignLeft, left ? 280.0f : 360.0f, kHudY + 22.0f, kGrey, 1.0f,
                      1.0f, "(you)");
  }
  if (game.OnlineOnlyNoticeShown()) {
    system2D.DrawText(kFontName, kAlignCentre, 320, 425, kWhite, 1.0f, 1.2f, "No pause or help in an online match");
  }
}

const std::string& KAGLScene::HudName(const KAGame& game, const KAGPlayer& player) {
  if (game.LocalSide == 0 || player.IsHuman()) return player.Name;
  return player.Number == 1 ? kComputer1 : kComputer2;
}

const std::string& KAGLScene::KeyName(int32_t index) {
  FollowKeyNames(game_.Options());
  return keyNames_[index];
}

void KAGLScene::FollowKeyNames(const TOptions& options) {
  const int32_t codes[4] = {options.Players[0].KeyUp, options.Players[0].KeyDown, options.Players[1].KeyUp,
                            options.Players[1].KeyDown};
  for (int32_t i = 0; i < 4; ++i) {
    if (keyCodes_[i] == codes[i] && !keyNames_[i].empty()) continue;
    keyCodes_[i] = codes[i];
    keyNames_[i] = KIKeyboard::KeyName(codes[i]);
  }
}

void KAGLScene::DrawPaused() {
  GL_2DSystem& system2D = System2D();
  system2D.DrawText(kFontName, kAlignCentre, 320, 240, kWhite, 1.0f, 3.0f, "Game Paused");
  const KAGame& game = game_;
  if (game.PadMissing == 0 && game.FocusPause) {
    // Paused by the window losing the focus, not by the player: how to go on.
    resumeText_.assign("Press ").append(game.BoundKeyName("Pause", "Menu"));
    if (game.PadConnected()) resumeText_.append(" or Start");
    resumeText_.append(" to go on");
    system2D.DrawText(kFontName, kAlignCentre, 320, 290, kGrey, 1.0f, 1.2f, resumeText_);
  }
  if (game.PadMissing == 0) return;
  padText_.assign("Player ").append(std::to_string(game.PadMissing)).append("'s pad is missing");
  system2D.DrawText(kFontName, kAlignCentre, 320, 290, kWhite, 1.0f, 1.5f, padText_);
  system2D.DrawText(kFontName, kAlignCentre, 320, 320, kGrey, 1.0f, 1.2f, "Plug a pad in and press Start");
}

void KAGLScene::DrawPlainText(int32_t alignment, std::string_view text, float x, float y, float size, vec3 colour) {
  System2D().DrawText(kFontName, alignment, x, y, colour, 1.0f, size, text);
}

void KAGLScene::DrawNotice(const std::string& text) {
  System2D().DrawText(kFontName, kAlignCentre, 320, 200, kWhite, 1.0f, 1.5f, text);
}

void KAGLScene::DrawHostAddresses(const std::vector<std::string>& addresses) {
  GL_2DSystem& system2D = System2D();
  const size_t shown = std::min<size_t>(addresses.size(), kMaxHostAddresses);
  if (shown == 0) {
    system2D.DrawText(kFontName, kAlignCentre, 320, 240, kGrey, 1.0f, 1.2f, "No network address found");
    return;
  }
  system2D.DrawText(kFontName, kAlignCentre, 320, 240, kGrey, 1.0f, 1.2f, "Join at");
  for (size_t i = 0; i < shown; ++i) {
    system2D.DrawText(kFontName, kAlignCentre, 320, 270.0f + 28.0f * static_cast<float>(i), kWhite, 1.0f, 1.5f,
                      addresses[i]);
  }
}

// A framed box over whatever is shown, so that the text stands on black, with the keys that acknowledge it.
void KAGLScene::DrawOnlineError(const std::string& text) {
  GL_2DSystem& system2D = System2D();
  if (text != errorText_) {
    errorText_ = text;
    WrapText(text, kErrorLineCharacters, errorLines_);
  }
  const float height = 80.0f + 26.0f * static_cast<float>(errorLines_.size());
  const float top = 240.0f - 0.5f * height, bottom = 240.0f + 0.5f * height;
  constexpr float kLeft = 40.0f, kRight = 600.0f, kFrame = 2.0f;
  const vec3 frame = {0.8f, 0.8f, 0.8f};
  system2D.DrawQuad(kBlendAverage, {0.0f, 0.0f, 0.0f}, kLeft, top, kRight, bottom, 0.92f);
  system2D.DrawQuad(kBlendOpaque, frame, kLeft, top, kRight, top + kFrame, 1.0f);
  system2D.DrawQuad(kBlendOpaque, frame, kLeft, bottom - kFrame, kRight, bottom, 1.0f);
  system2D.DrawQuad(kBlendOpaque, frame, kLeft, top, kLeft + kFrame, bottom, 1.0f);
  system2D.DrawQuad(kBlendOpaque, frame, kRight - kFrame, top, kRight, bottom, 1.0f);
  for (size_t i = 0; i < errorLines_.size(); ++i) {
    system2D.DrawText(kFontName, kAlignCentre, 320, top + 30.0f + 26.0f * static_cast<float>(i), kWhite, 1.0f, 1.2f,
                      errorLines_[i]);
  }
  const char* keys = game_.PadConnected() ? "Return or A: OK" : "Return: OK";
  system2D.DrawText(kFontName, kAlignCentre, 320, bottom - 24.0f, kGrey, 1.0f, 1.2f, keys);
}

void KAGLScene::WrapText(std::string_view text, size_t width, std::vector<std::string>& lines) {
  lines.clear();
  while (!text.empty()) {
    size_t end = text.size();
    if (end > width) {
      const size_t space = text.rfind(' ', width);
      end = space != std::string_view::npos && space > 0 ? space : width;
    }
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
}

bool KAGLScene::HostWaiting() const {
  return Online != nullptr && game_.LocalSide == 1 && Online->Phase() == KANetSession::kWaiting;
}

bool KAGLScene::TintOn() const { return game_.Options().Tint; }

vec3 KAGLScene::TintColour() const { return TintOn() ? game_.Picture().Color : vec3{1.0f, 1.0f, 1.0f}; }

void KAGLScene::DrawTint() {
  if (TintOn()) System2D().Screen->DrawFullScreen(game_.Picture().Color, 1.0f);
}

KRTexture* KAGLScene::BoardTexture(std::string_view name) { return Board->TextureNamed(name); }

void KAGLScene::FlashNewBall() { Flash->NewBall(); }

void KAGLScene::FlashScore(int32_t ownGoal) { Flash->Score(ownGoal); }

void KAGLScene::FlashMenuFadeIn() { Flash->MenuFadeIn(); }

void KAGLScene::SetBlurStrength(float strength) { Blur->SetStrength(strength); }

void KAGLScene::SetBackgroundSpin(float spin) { Board->SetBackgroundSpin(spin); }
