#pragma once
// The game scene: owns every screen of the game and draws the one that belongs to the game state.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/kex_constant.h"
#include "engine/gl2d/gl_scene_generic.h"
#include "game/app_game_main.h"

class KRTexture;
class KRFont;
class GLRenderToTexture;
class GLStencilBuffer;
class GLVSync;
class GLGammaCorrection;
class KAGLSBlur;
class KAGLSGlow;
class KAGLSBoard;
class KAGLSFlash;
class KAGLSMenu;
class KAGLSHelpScreen;
class KAGLSHighScore;
class KAGLSPostProcess;
class KAGLSMatchEnd;
class KAGPlayer;
class KANetSession;

// A picture drawn on a fixed quad with average blending, prepared once at the picture's resolution with
// its colours times its alpha, so that each frame draws it texel for pixel without filtering. Only the
// parts of the layer that hold something are drawn, in spans of rows and columns: the rest is transparent
// black, which leaves the frame as it is. Spans whose texels are all opaque need no blending at full alpha.
struct TPreparedPicture {
  struct TSpan {
    int32_t Left = 0, Right = 0, Bottom = 0, Top = 0;  // texels of the layer: columns Left to Right - 1, rows Bottom to Top - 1
  };
  static constexpr int32_t kBandRows = 16;
  KRTexture* Layer = nullptr;
  int32_t PictureWidth = 0;
  int32_t PictureHeight = 0;
  std::vector<TSpan> OpaqueSpans, BlendedSpans;
  bool Failed = false;  // the driver cannot draw into textures or blend alpha apart
  // On the 640 x 480 screen: above ClearTop and below ClearBottom every row of the picture is opaque, so
  // nothing drawn there before it shows.
  float ClearTop = 0.0f, ClearBottom = 480.0f;
  int32_t OpaqueTopRows = 0, OpaqueBottomRows = 0;  // of the layer
};

// The halo of a glowing text (the sum of its faint copies, at half strength) prepared once at the picture's
// resolution for one text, size and place, so that each frame adds it in two quads instead of drawing the
// copies again.
struct THaloLayer {
  std::string Text;
  int32_t Alignment = 0;
  float X = 0, Y = 0, Size = 0;
  float Left = 0, Top = 0, Right = 0, Bottom = 0;  // the layer's place on the 640 x 480 screen
  KRTexture* Layer = nullptr;
  int32_t PictureWidth = 0, PictureHeight = 0;
  uint32_t LastUse = 0;
};

// The scene is also the game's view: the game reaches the flashes, the blur and the board through it.
class KAGLScene : public GLScene, public KAGameView {
 private:
  bool PreparePicture(TPreparedPicture& prepared, KRTexture* picture, float left, float top, float right,
                      float bottom);

 public:
 public:
  // The scene draws that game, and registers itself as its view.
  KAGLScene(KEXObject* owner, const std::string& name, KAGame& game);
  ~KAGLScene() override;

  void Initialize() override;
  void Render() override;

  // The glowing white text of every menu screen: 21 faint copies around one white copy.
  void DrawGlowText(int32_t alignment, std::string_view text, float x, float y, float size);
  // Text without the halo, in the font of the menu screens.
  void DrawPlainText(int32_t alignment, std::string_view text, float x, float y, float size, vec3 colour);
  void DrawJoinPrompt(int32_t alignment, std::string_view upKey, std::string_view downKey, float x, float y);
  // The name of a bound key, as the settings have it now: 0 player 1 up, 1 player 1 down, 2 and 3 player 2's.
  const std::string& KeyName(int32_t index);
  // Makes the frame copies again when the picture's size has changed (a resize, full screen).
  void FollowPictureSize();
  // Copies the current frame into the scene texture.
  void CaptureFrame();
  vec2 ScreenTexCoordScale() const;
  // The size of the pictures the effects keep (the blur's ghosts, the background layer): the picture's,
  // reduced to fit 640 x 480.
  vec2 EffectSize() const;
  // One quad over the 640 x 480 virtual screen showing a target's content upright, with whatever
  // material is current.
  static void DrawTextureOverScreen(const KRTexture& texture);
  // Draws the picture on the quad (virtual screen; texture row 0 at the bottom) with average blending at
  // the given opacity, as DrawTexturedQuad would, from its prepared layer where there can be one.
  void DrawPreparedPicture(TPreparedPicture& prepared, KRTexture* picture, float left, float top, float right,
                           float bottom, float alpha);
  // One quad over the 640 x 480 virtual screen: unit 0 shows the copied frame upright,
  // unit 1 spans a second texture once over the screen.
  void DrawScreenQuad();
  void DrawHud();
  // Online: which side is this machine's, and the short notice that pause and help are left out.
  void DrawOnlineHud();
  void DrawPaused();
  // The online session's news (waiting, lost connection ...), over whatever screen is shown.
  void DrawNotice(const std::string& text);
  // Under the host's notice while it waits: the addresses a friend can join.
  void DrawHostAddresses(const std::vector<std::string>& addresses);
  // An online error in a box of its own, until the player acknowledges it.
  void DrawOnlineError(const std::string& text);
  // Splits a text at spaces into lines of at most width characters (a longer word is cut).
  static void WrapText(std::string_view text, size_t width, std::vector<std::string>& lines);
  void DrawTint();
  // The colour every frame is multiplied by: the settings' tint, or white while the tint is off.
  vec3 TintColour() const;
  void ForgetPreparedPicture(TPreparedPicture& prepared);

  KRTexture* BoardTexture(std::string_view name) override;
  void FlashNewBall() override;
  void FlashScore(int32_t ownGoal) override;
  void FlashMenuFadeIn() override;
  void SetBlurStrength(float strength) override;
  void SetBackgroundSpin(float spin) override;
  GLStencilBuffer* BoardStencil() override { return StencilBuffer; }

  KRTexture* SceneTexture = nullptr;
  GLRenderToTexture* RenderToTexture = nullptr;
  GLStencilBuffer* StencilBuffer = nullptr;
  KAGLSBlur* Blur = nullptr;
  KAGLSGlow* Glow = nullptr;
  KAGLSBoard* Board = nullptr;
  KAGLSFlash* Flash = nullptr;
  GLVSync* VSync = nullptr;
  GLGammaCorrection* Gamma = nullptr;
  KAGLSMenu* Menu = nullptr;
  KAGLSHelpScreen* HelpScreen = nullptr;
  KAGLSHighScore* HighScore = nullptr;
  KAGLSPostProcess* PostProcess = nullptr;
  KAGLSMatchEnd* MatchEnd = nullptr;
  // The online session, while the application has one: the host's addresses show while it waits.
  const KANetSession* Online = nullptr;

 private:
  // The bound keys' names, made again only when a key changes.
  void FollowKeyNames(const TOptions& options);
  // The name the HUD shows for a side: online, a side the computer took over is the computer's.
  static const std::string& HudName(const KAGame& game, const KAGPlayer& player);
  bool HostWaiting() const;
  KAGame& game_;
  int32_t keyCodes_[4] = {-2, -2, -2, -2};
  std::string keyNames_[4];
  // Reused for texts put together every frame, so that they allocate only once.
  std::string promptText_;
  std::string padText_;
  std::string resumeText_;
  std::string limitText_;
  int32_t hudLimit_ = 0;
  std::string errorText_;
  std::vector<std::string> errorLines_;
  // Halos of glowing texts, one per text, size and place; the least recently used one is made again. The
  // busiest screen (help with a pad connected) shows some thirty glowing texts at once.
  bool DrawPreparedHalo(KRFont& font, int32_t alignment, std::string_view text, float x, float y, float size,
                        float grey);
  THaloLayer& HaloLayerFor(int32_t alignment, std::string_view text, float x, float y, float size);
  bool PrepareHalo(THaloLayer& halo, KRFont& font);
  static void DrawLayerQuad(const KRTexture& layer, float left, float top, float right, float bottom);
  // Draws into the layer what the virtual screen shows between left and right, top and bottom.
  void BeginDrawingOver(KRTexture* layer, float left, float top, float right, float bottom);
  void EndDrawingOver();
  bool TintOn() const;
  static void FindSpans(TPreparedPicture& prepared);
  static void DrawSpans(const TPreparedPicture& prepared, const std::vector<TPreparedPicture::TSpan>& spans,
                        float left, float top, float right, float bottom);
  std::array<THaloLayer, 48> haloLayers_;
  uint32_t haloClock_ = 0;
};
