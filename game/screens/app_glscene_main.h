#pragma once
// The game scene: owns every screen of the game and draws the one that belongs to the game state.
#include <cstdint>
#include <string>

#include "engine/core/kex_constant.h"
#include "engine/gl2d/gl_scene_generic.h"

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

// Game states as the scene reads them.
namespace kastate {
inline constexpr int32_t kNone = -1;
inline constexpr int32_t kPlay = 0;
inline constexpr int32_t kServe = 1;
inline constexpr int32_t kMainMenu = 2;
inline constexpr int32_t kHelp = 3;
inline constexpr int32_t kHighScoreTable = 4;
inline constexpr int32_t kNameEntry = 5;
inline constexpr int32_t kHints = 6;
}  // namespace kastate

class KAGLScene : public GLScene {
 public:
  KAGLScene(KEXObject* owner, const std::string& name);
  ~KAGLScene() override;

  void Initialize() override;
  void Render() override;

  // The glowing white text of every menu screen: 21 faint copies around one white copy.
  void DrawGlowText(int32_t alignment, const std::string& text, float x, float y, float size);
  void DrawJoinPrompt(int32_t alignment, const std::string& upKey, const std::string& downKey, float x, float y);
  // Copies the current frame into the scene texture.
  void CaptureFrame();
  vec2 ScreenTexCoordScale() const;
  // One quad over the 640 x 480 virtual screen: unit 0 shows the copied frame upright,
  // unit 1 spans a second texture once over the screen.
  void DrawScreenQuad();
  void DrawHud();
  void DrawPaused();
  void DrawTint();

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
};
