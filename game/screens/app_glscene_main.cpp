/*
 * Runs the game's 2D scene. It owns the render helpers and the sub-scenes, loads them in
 * Initialize, and on each Render picks the screen to draw from the game state, then lays the
 * overlays over it in a fixed order, ending with blur or tint and then glow. It also offers the
 * drawing services the sub-scenes call back into: glowing and plain text, key names, screen quads
 * and scene-texture sizes. Some text pieces, the key names and the error lines are cached and
 * rebuilt only when their source changes; the other strings are reused buffers filled each call.
 */
#include "game/screens/app_glscene_main.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "engine/gl/gl_gammacorrection.h"
#include "engine/gl/gl_main.h"
#include "engine/gl/gl_rendertotexture.h"
#include "engine/gl/gl_stencilbuffer.h"
#include "engine/gl/gl_textureengine.h"
#include "engine/gl/gl_vsync.h"
#include "engine/gl/resource_texture.h"
#include "engine/gl2d/gl_2D.h"
#include "engine/gl2d/gl_2D_font.h"
#include "engine/gl2d/gl_2D_layer.h"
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
#include "game/screens/app_glscene_replays.h"

namespace {
constexpr const char* kFontName = "Default";
constexpr const char* kFontPath = "textures\\fonts\\emulator";
const vec3 kWhite = {1.0f, 1.0f, 1.0f};
const vec3 kGrey = {0.6f, 0.6f, 0.6f};
constexpr float kHudY = 30.0f;
// The small grey notes under the names and the score ("(you)", "first to 5"): inside the score's box,
// clear of its frame.
constexpr float kHudNoteY = kHudY + 14.0f;
// At most this many host addresses are listed; any further ones are not shown.
constexpr size_t kMaxHostAddresses = 4;
constexpr size_t kErrorLineCharacters = 36;  // at size 1.2, within the box
// The names an online match shows for a side the computer steers, chosen by the player's number.
const std::string kComputer1 = "CPU 1";
const std::string kComputer2 = "CPU 2";

// The halo of a glowing text: 21 faint copies, 2.9 units apart, seven across and three down.
constexpr std::array<vec2, 21> HaloOffsets() {
  // i runs over 7 values and j over 3, so n ends at exactly 21 and fills the array; the first
  // offset is (-8.7, -2.9).
  std::array<vec2, 21> offsets{};
  size_t n = 0;
  for (int i = -3; i <= 3; ++i) {
    for (int j = -1; j <= 1; ++j) offsets[n++] = {2.9f * static_cast<float>(i), 2.9f * static_cast<float>(j)};
  }
  return offsets;
}
// Worked out at compile time, so the offsets cost nothing per frame.
constexpr std::array<vec2, 21> kHaloOffsets = HaloOffsets();
constexpr float kHaloAlpha = 0.07f;
// The third member is the largest offset in each direction, {8.7, 2.9}, matching the loop's reach.
constexpr THaloCopies kHaloCopies = {kHaloOffsets, kHaloAlpha, {3 * 2.9f, 2.9f}};

GL_2DSystem& System2D() { return *kexgl()->System2D; }
}  // namespace

// preparedPictures_ and halos_ take *RenderToTexture, so RenderToTexture must be declared before
// them in the class, since members start in declaration order, not in the order written here.
KAGLScene::KAGLScene(KEXObject* owner, const std::string& name, KAGame& game)
    : GLScene(owner, name),
      RenderToTexture(std::make_unique<GLRenderToTexture>(this)),
      StencilBuffer(std::make_unique<GLStencilBuffer>(this)),
      VSync(std::make_unique<GLVSync>(this)),
      Gamma(std::make_unique<GLGammaCorrection>(this)),
      Blur(std::make_unique<KAGLSBlur>(this, game)),
      Glow(std::make_unique<KAGLSGlow>(this)),
      Board(std::make_unique<KAGLSBoard>(this, game)),
      Flash(std::make_unique<KAGLSFlash>(this, game)),
      Menu(std::make_unique<KAGLSMenu>(this, game)),
      HelpScreen(std::make_unique<KAGLSHelpScreen>(this, game)),
      HighScore(std::make_unique<KAGLSHighScore>(this, game)),
      PostProcess(std::make_unique<KAGLSPostProcess>(this, game)),
      MatchEnd(std::make_unique<KAGLSMatchEnd>(this, game)),
      Replays(std::make_unique<KAGLSReplays>(this, game)),
      game_(game),
      preparedPictures_(*RenderToTexture),
      halos_(*RenderToTexture, kHaloCopies) {}

KAGLScene::~KAGLScene() {
  // Clears the game's view only while it still points at this scene, so a newer view is left
  // alone.
  if (game_.GetView() == this) game_.SetView(nullptr);
  if (KEXGL* gl = kexgl()) gl->DisplayControl.DetachVSync(VSync.get());
}

// The font is loaded before any sub-scene can draw text; the scene texture is made before Blur
// loads, the same order FollowPictureSize uses; and the game gets this view only after every
// sub-scene has loaded.
void KAGLScene::Initialize() {
  GLScene::Initialize();
  System2D().Font->LoadFont(kFontPath, kFontName);
  MakeSceneTexture();
  StencilBuffer->StartUp();
  VSync->StartUpWith(game_.Options().VSync);
  kexgl()->DisplayControl.AttachVSync(VSync.get());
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
  Replays->LoadResources();
  game_.SetView(this);
}

// Runs at the start of every Render: a display changed, say, from 640x480 to 1280x720 no longer
// matches the texture's content size, so the texture, the blur and the board's background layer
// are rebuilt once, and the next frame matches again. A missing texture is rebuilt too.
void KAGLScene::FollowPictureSize() {
  const TDisplaySettings& picture = kexgl()->Display;
  if (SceneTexture != nullptr && SceneTexture->ContentWidth == picture.Width &&
      SceneTexture->ContentHeight == picture.Height) {
    return;
  }
  MakeSceneTexture();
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
  // States with no case draw no screen, but the overlays below still draw over them.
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
    case kStateReplays:
      Replays->RenderList();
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
  // The notice, the host's waiting info and the flashes draw over whichever screen was picked.
  if (!game_.Notice.empty()) DrawNotice(game_.Notice);
  if (HostWaiting()) {
    // A room's code, or the addresses to type.
    const std::string& code = Online->RoomCode();
    if (code.empty()) {
      DrawHostAddresses(game_.HostAddresses);
    } else {
      DrawRoomCode(code);
    }
  }
  // The option is copied every frame, so switching flashes off takes effect on the next frame.
  Flash->WhiteFlashes = game_.Options().Flashes;
  Flash->Render();
  // The end of a match stands above everything on the board, the goal's flash included.
  if (game_.State == kStateWinner) MatchEnd->RenderWinner();
  if (game_.Watching()) Replays->RenderViewer();
  if (game_.ConfirmingQuit && (game_.State == kStatePlay || game_.State == kStateServe)) {
    MatchEnd->RenderQuitQuestion();
  }
  if (!game_.OnlineError.empty()) DrawOnlineError(game_.OnlineError);
  // The tint colour goes to the blur; when Blur->Render returns false, DrawTint lays the tint over
  // the whole screen instead.
  if (!Blur->Render(TintColour())) DrawTint();
  Glow->Render();
  // Gives back the depth test that was turned off above; both lines must stay paired with those
  // before the switch.
  gl->Permissions.AllowDepthTest = true;
  gl->SetDepthTest(true);
  system2D.End2D();
}

float KAGLScene::TextWidth(std::string_view text, float size) {
  const KRFont* font = System2D().Font->FindFont(kFontName);
  // Gives 0 when the font is missing.
  return font != nullptr ? GLFont::TextWidth(*font, text, size) : 0.0f;
}

void KAGLScene::DrawGlowText(int32_t alignment, std::string_view text, float x, float y, float size) {
  GL_2DSystem& system2D = System2D();
  KRFont* font = system2D.Font->FindFont(kFontName);
  // A new random grey per call, between 0.4 and 1.0, so a glowing text's halo flickers from frame
  // to frame.
  const float g = KMRandom::CosmeticFloat(0.4f, 1.0f);
  if (font != nullptr) {
    font->SetStyle(kFontAdditive);
    // When halos_ cannot draw the halo, the 21 offset copies are drawn directly, each at alpha
    // 0.07.
    if (!halos_.Draw(*font, alignment, text, x, y, size, g)) {
      system2D.Font->DrawStringCopies(*font, alignment, x, y, {g, g, g}, kHaloAlpha, size, text,
                                      kHaloOffsets.data(), kHaloOffsets.size());
    }
  }
  // The white text is drawn even without the font, while the font is still additive; only after it
  // does the style go back to average for later text.
  system2D.DrawText(kFontName, alignment, x, y, kWhite, 1.0f, size, text);
  if (font != nullptr) font->SetStyle(kFontAverage);
}

void KAGLScene::DrawJoinPrompt(int32_t alignment, std::string_view upKey, std::string_view downKey, float x,
                               float y) {
  // With keys W and S this reads "Press W, S to enter game"; promptText_ is reused as the buffer.
  promptText_.assign("Press ").append(upKey).append(", ").append(downKey).append(" to enter game");
  System2D().DrawText(kFontName, alignment, x, y, kGrey, 1.0f, 1.2f, promptText_);
}

void KAGLScene::CaptureFrame() { RenderToTexture->CopyFrame(SceneTexture.get()); }

void KAGLScene::MakeSceneTexture() {
  // SceneTexture holds no pointer while CreateTarget runs, and owns made again afterwards.
  KRTexture* made = SceneTexture.release();  // the targets replace it
  RenderToTexture->CreateTarget(made);
  SceneTexture.reset(made);
}

vec2 KAGLScene::ScreenTexCoordScale() const {
  // Gives 1, 1 without a texture or with a zero size, so there is no division by zero.
  if (SceneTexture == nullptr || SceneTexture->Width <= 0 || SceneTexture->Height <= 0) return {1.0f, 1.0f};
  const TDisplaySettings& display = kexgl()->Display;
  // Gives the share of the texture the picture covers: an 800x600 display in a 1024x1024 texture
  // gives 0.78125, 0.5859375.
  return {static_cast<float>(display.Width) / static_cast<float>(SceneTexture->Width),
          static_cast<float>(display.Height) / static_cast<float>(SceneTexture->Height)};
}

vec2 KAGLScene::EffectSize() const {
  constexpr float kLargestWidth = 640.0f, kLargestHeight = 480.0f;
  const TDisplaySettings& picture = kexgl()->Display;
  // A zero display size counts as 1, so the divisions below are defined.
  const float width = static_cast<float>(std::max(picture.Width, 1));
  const float height = static_cast<float>(std::max(picture.Height, 1));
  // Scales down to fit 640x480 and never up: 1920x1080 gives scale min(1, 0.333, 0.444) = 0.333,
  // so the size is 640x360.
  const float scale = std::min({1.0f, kLargestWidth / width, kLargestHeight / height});
  return {std::max(1.0f, std::round(width * scale)), std::max(1.0f, std::round(height * scale))};
}

void KAGLScene::DrawTextureOverScreen(const KRTexture& texture) { kx::gl2d::DrawLayerQuad(texture, 0, 0, 640, 480); }

void KAGLScene::DrawPreparedPicture(TPreparedPicture& prepared, KRTexture* picture, float left, float top,
                                    float right, float bottom, float alpha) {
  preparedPictures_.Draw(prepared, picture, left, top, right, bottom, alpha);
}

void KAGLScene::DrawScreenQuad() {
  GLTextureEngine* textures = kexgl()->TextureEngine;
  const vec2 scale = ScreenTexCoordScale();
  // Unit 0 samples only the part of the scene texture the picture fills, while unit 1 spans its
  // whole texture; y 480 takes t 0 and y 0 takes the top, so texture rows run opposite to the 2D y
  // axis.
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
  // A replay cannot be joined.
  const bool promptPhase = KEXMath::FracPart(kex()->Timer->Elapsed) >= 0.5f && !game.Watching();
  if (promptPhase && !game.Player1->IsHuman()) {
    // Refreshes keyNames_ before reading them, since the bindings can change in the options.
    FollowKeyNames(game.Options());
    DrawJoinPrompt(kAlignRight, keyNames_[0], keyNames_[1], 280, kHudY);
  } else {
    system2D.DrawText(kFontName, kAlignRight, 280, kHudY, kWhite, 1.0f, 1.3f, HudName(game, *game.Player1));
  }
  // Player 1's score ends at 315, the colon is centred at 320 and player 2's score starts at 325,
  // so the score stays centred whatever its digits.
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
  // The limit note shows only offline (LocalSide 0); limitText_ is rebuilt only when the limit
  // differs from the one cached in hudLimit_.
  if (limit != ka::match::kNoScoreLimit && game.LocalSide == 0) {
    if (limit != hudLimit_) {
      hudLimit_ = limit;
      limitText_ = "first to " + std::to_string(limit);
    }
    system2D.DrawText(kFontName, kAlignCentre, 320, kHudNoteY, kGrey, 1.0f, 1.0f, limitText_);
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
    // LocalSide 1 is the left side, so "(you)" goes under the left name ending at 280; otherwise
    // it goes under the right one starting at 360.
    const bool left = game.LocalSide == 1;
    system2D.DrawText(kFontName, left ? kAlignRight : kAlignLeft, left ? 280.0f : 360.0f, kHudNoteY, kGrey, 1.0f,
                      1.0f, "(you)");
  }
  if (game.OnlineOnlyNoticeShown()) {
    system2D.DrawText(kFontName, kAlignCentre, 320, 425, kWhite, 1.0f, 1.2f, "No pause or help in an online match");
  }
}

const std::string& KAGLScene::HudName(const KAGame& game, const KAGPlayer& player) {
  // Offline, or for a human side, the player's own name is used; the result refers either to the
  // player's Name or to a file-level constant.
  if (game.LocalSide == 0 || player.IsHuman()) return player.Name;
  return player.Number == 1 ? kComputer1 : kComputer2;
}

// index 0..3 is player 1 up, player 1 down, player 2 up, player 2 down, as set in FollowKeyNames.
const std::string& KAGLScene::KeyName(int32_t index) {
  FollowKeyNames(game_.Options());
  return keyNames_[index];
}

void KAGLScene::FollowKeyNames(const TOptions& options) {
  const int32_t codes[4] = {options.Players[0].KeyUp, options.Players[0].KeyDown, options.Players[1].KeyUp,
                            options.Players[1].KeyDown};
  for (int32_t i = 0; i < 4; ++i) {
    // A name is looked up again only when its key code changed or the name is still empty, so the
    // first call fills all four.
    if (keyCodes_[i] == codes[i] && !keyNames_[i].empty()) continue;
    keyCodes_[i] = codes[i];
    keyNames_[i] = KIKeyboard::KeyName(codes[i]);
  }
}

void KAGLScene::DrawPaused() {
  GL_2DSystem& system2D = System2D();
  system2D.DrawText(kFontName, kAlignCentre, 320, 240, kWhite, 1.0f, 3.0f, "Game Paused");
  const KAGame& game = game_;
  // The focus message and the missing-pad lines share y 290, but PadMissing decides which one is
  // drawn, so they never overlap.
  if (game.PadMissing == 0 && game.FocusPause) {
    // Paused by the window losing the focus, not by the player: how to go on.
    resumeText_.assign("Press ").append(game.BoundKeyName("Pause", "Menu"));
    if (game.PadConnected()) resumeText_.append(" or Start");
    resumeText_.append(" to go on");
    system2D.DrawText(kFontName, kAlignCentre, 320, 290, kGrey, 1.0f, 1.2f, resumeText_);
  }
  if (game.PadMissing == 0) return;
  // PadMissing holds the player's number: 2 gives "Player 2's pad is missing".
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
    // Lines step 28 down from y 270, so the fourth and last one sits at 354.
    system2D.DrawText(kFontName, kAlignCentre, 320, 270.0f + 28.0f * static_cast<float>(i), kWhite, 1.0f, 1.5f,
                      addresses[i]);
  }
}

// The code of a room created here, large, for the other player to type.
void KAGLScene::DrawRoomCode(const std::string& code) {
  GL_2DSystem& system2D = System2D();
  system2D.DrawText(kFontName, kAlignCentre, 320, 270, kWhite, 1.0f, 4.0f, code);
  system2D.DrawText(kFontName, kAlignCentre, 320, 350, kGrey, 1.0f, 1.2f, "The other player types it under Join a room");
}

// A framed box over whatever is shown, so that the text stands on black, with the keys that acknowledge it.
void KAGLScene::DrawOnlineError(const std::string& text) {
  GL_2DSystem& system2D = System2D();
  // The text is wrapped again only when it changes; errorLines_ keeps the lines between frames.
  if (text != errorText_) {
    errorText_ = text;
    WrapText(text, kErrorLineCharacters, errorLines_);
  }
  // Three lines give a height of 158, from top 161 to bottom 319, with text rows at 191, 217 and
  // 243 and the keys line at 295.
  const float height = 80.0f + 26.0f * static_cast<float>(errorLines_.size());
  const float top = 240.0f - 0.5f * height, bottom = 240.0f + 0.5f * height;
  constexpr float kLeft = 40.0f, kRight = 600.0f, kFrame = 2.0f;
  const vec3 frame = {0.8f, 0.8f, 0.8f};
  system2D.DrawQuad(kBlendAverage, {0.0f, 0.0f, 0.0f}, kLeft, top, kRight, bottom, 0.92f);
  // Four opaque strips, each 2 wide, frame the dark box along its edges.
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
      // rfind looks at index width too, so a line of exactly width characters followed by a space
      // stays whole.
      const size_t space = text.rfind(' ', width);
      // With width 10, "abc defghij klm" breaks at the space at 3 into "abc", then "defghij", then
      // "klm"; a word longer than width, with no space after index 0, is cut at width.
      end = space != std::string_view::npos && space > 0 ? space : width;
    }
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
}

bool KAGLScene::HostWaiting() const {
  // Online may be null; only the host side (LocalSide 1) in the waiting phase counts.
  return Online != nullptr && game_.LocalSide == 1 && Online->Phase() == KANetSession::kWaiting;
}

bool KAGLScene::TintOn() const { return game_.Options().Tint; }

// White when the tint is off, so the blur gets a neutral colour.
vec3 KAGLScene::TintColour() const { return TintOn() ? game_.Picture().Color : vec3{1.0f, 1.0f, 1.0f}; }

void KAGLScene::DrawTint() {
  if (TintOn()) System2D().Screen->DrawFullScreen(game_.Picture().Color, 1.0f);
}

KRTexture* KAGLScene::BoardTexture(std::string_view name) { return Board->TextureNamed(name); }

void KAGLScene::FlashNewBall() { Flash->NewBall(); }

// ownGoal becomes the flash's ScoreKind: 1 picks the own-goal picture, and any other value picks
// the score picture.
void KAGLScene::FlashScore(int32_t ownGoal) { Flash->Score(ownGoal); }

void KAGLScene::FlashMenuFadeIn() { Flash->MenuFadeIn(); }

void KAGLScene::SetBlurStrength(float strength) { Blur->SetStrength(strength); }

void KAGLScene::SetBackgroundSpin(float spin) { Board->SetBackgroundSpin(spin); }
