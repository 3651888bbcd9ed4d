#pragma once
// The game scene: owns every screen of the game and draws the one that belongs to the game state.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/kex_constant.h"
#include "engine/gl2d/gl_2D_halo_cache.h"
#include "engine/gl2d/gl_2D_prepared_picture.h"
#include "engine/gl2d/gl_scene_generic.h"
#include "game/app_game_main.h"

class KRTexture;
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
class KAGLSReplays;
class KAGPlayer;
class KANetSession;

// The scene is also the game's view: the game reaches the flashes, the blur and the board through it.
class KAGLScene : public GLScene, public KAGameView {
 public:
  // The scene draws that game, and registers itself as its view.
  KAGLScene(KEXObject* owner, const std::string& name, KAGame& game);
  ~KAGLScene() override;

  void Initialize() override;
  void Render() override;

  // The glowing white text of every menu screen: 21 faint copies around one white copy.
  void DrawGlowText(int32_t alignment, std::string_view text, float x, float y, float size);
  // The width of a text in the game's font at that size.
  float TextWidth(std::string_view text, float size);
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
  void DrawRoomCode(const std::string& code);
  // An online error in a box of its own, until the player acknowledges it.
  void DrawOnlineError(const std::string& text);
  // Splits a text at spaces into lines of at most width characters (a longer word is cut).
  static void WrapText(std::string_view text, size_t width, std::vector<std::string>& lines);
  void DrawTint();
  // The colour every frame is multiplied by: the settings' tint, or white while the tint is off.
  vec3 TintColour() const;

  KRTexture* BoardTexture(std::string_view name) override;
  void FlashNewBall() override;
  void FlashScore(int32_t ownGoal) override;
  void FlashMenuFadeIn() override;
  void SetBlurStrength(float strength) override;
  void SetBackgroundSpin(float spin) override;
  GLStencilBuffer* BoardStencil() override { return StencilBuffer.get(); }

  // Declared in the order they are made; the targets' textures (the scene texture, layers, the effects'
  // pictures) go before the targets that made them.
  std::unique_ptr<GLRenderToTexture> RenderToTexture;
  std::unique_ptr<GLStencilBuffer> StencilBuffer;
  std::unique_ptr<GLVSync> VSync;
  std::unique_ptr<GLGammaCorrection> Gamma;
  std::unique_ptr<KRTexture> SceneTexture;
  std::unique_ptr<KAGLSBlur> Blur;
  std::unique_ptr<KAGLSGlow> Glow;
  std::unique_ptr<KAGLSBoard> Board;
  std::unique_ptr<KAGLSFlash> Flash;
  std::unique_ptr<KAGLSMenu> Menu;
  std::unique_ptr<KAGLSHelpScreen> HelpScreen;
  std::unique_ptr<KAGLSHighScore> HighScore;
  std::unique_ptr<KAGLSPostProcess> PostProcess;
  std::unique_ptr<KAGLSMatchEnd> MatchEnd;
  std::unique_ptr<KAGLSReplays> Replays;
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
  bool TintOn() const;
  // A target as large as the picture.
  void MakeSceneTexture();
  // Made by RenderToTexture, and so after it.
  GL2DPreparedPictures preparedPictures_;
  GL2DHaloCache halos_;
};
