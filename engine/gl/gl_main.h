#pragma once
// The GL subsystem: the drawing surface and its contexts, the display mode, the fixed start state,
// the rendering managers, the GL state switches, the numbered blend modes and the frame.
#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"
#include "engine/gl/gl_display.h"

struct SDL_Window;
class PlatformWindow;
class GLCamera;
class GLModelEngine;
class GLLightingEngine;
class GLTextureEngine;
class GLMaterialEngine;
class GLDisplayListEngine;
class GLVertexBufferEngine;
class GLShaderEngine;
class GL_2DSystem;
class GL_3DSystem;
class GLSceneEngine;

struct TDisplaySettings {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 640;
  int32_t Height = 480;
  int32_t ColorBits = 32;
  int32_t RefreshRate = 60;
  bool FullScreen = false;
};

struct RenderingContext {
  bool Active = false;
  std::string Name;
  void* RC = nullptr;        // the GL context
  SDL_Window* DC = nullptr;  // the window it draws into
  TDisplaySettings Settings;
};

// The numbered blend modes shared by materials, the 2D system and the game.
enum BlendMode : int32_t {
  kBlendOpaque = 0,
  kBlendAdditive = 1,
  kBlendAverage = 2,
  kBlendNegative = 3,
  kBlendSaturate = 4,
  kBlendMultiply = 5,
  kBlendModulate = 6,
};

class KEXGL : public KEXObject {
 public:
  static constexpr int32_t kMaxContexts = 8;

  struct TPermissions {
    bool AllowBlending = true;
    bool AllowFog = true;
    bool AllowSmoothShading = true;
    bool AllowSmoothing = true;
    bool AllowAlphaTest = true;
    bool AllowCulling = true;
    bool AllowDepthTest = true;
  };

  explicit KEXGL(KEXObject* parent);
  ~KEXGL() override;

  // The process-wide current GL object (set by the constructor, cleared by the destructor).
  static KEXGL* Current();

  // Starts on the main form: full screen removes its border first.
  void StartUp(PlatformWindow* form, const std::string& contextName, bool fullScreen, int32_t refreshRate,
               int32_t colorBits, int32_t height, int32_t width, int32_t left, int32_t top);
  // Starts on a bare window that is not a form (no border or size changes).
  void StartUp(SDL_Window* window, const std::string& contextName, bool fullScreen, int32_t refreshRate,
               int32_t colorBits, int32_t height, int32_t width, int32_t left, int32_t top);
  void StartUpSubSystems();
  virtual void StartUpHook() {}

  int32_t CreateRenderingContext(SDL_Window* handle, const std::string& name);
  void SelectRenderingContext(int32_t index);
  void DeleteRenderingContext(int32_t index);
  void DeleteAllRenderingContexts();
  void GetCurrentSettings(RenderingContext& out) const;
  SDL_Window* GetCurrentDC() const;
  const RenderingContext& Context(int32_t index) const { return Contexts[index]; }

  void SetDisplayMode(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate, int32_t colorBits);
  void ApplyDisplayMode();
  void SetViewport(int32_t left, int32_t top, int32_t width, int32_t height);
  void SetDefaultState();

  void SetDepthTest(bool on);
  void SetBlending(bool on);
  void SetFog(bool on);
  void SetTexturing(bool on);
  void SetCulling(bool on);
  void SetLighting(bool on);
  void SetColorMaterial(bool on);
  void SetFlatShading(bool on);
  void SetSmoothing(bool on);
  void SetAlphaTest(bool on);
  // Drawing (and clearing) limited to a rectangle of the target, from its lower left corner; off: anywhere.
  void SetScissor(bool on, int32_t left = 0, int32_t bottom = 0, int32_t width = 0, int32_t height = 0);

  void SetBlendMode(int32_t mode, const vec3& color, float alpha);
  // Blending that multiplies both what is drawn and the frame under it by the colour, so that one pass
  // adds to the frame and tints it; false (and nothing set) where the driver has no blend colour.
  bool SetTintBlend(const vec3& color);
  // Blending with factors of their own for the alpha channel; false (and nothing set) where the driver
  // cannot.
  bool SetSeparateBlend(GLenum sourceColor, GLenum destinationColor, GLenum sourceAlpha, GLenum destinationAlpha);
  bool CheckError();
  void ResetBindings();
  void Render();

  TDisplaySettings Display;
  // The display at run time: picture placement, window or full screen, vertical sync, frame cap.
  GLDisplay DisplayControl{*this};
  TPermissions Permissions;
  PlatformWindow* Form = nullptr;
  SDL_Window* Window = nullptr;
  std::array<RenderingContext, kMaxContexts> Contexts;
  int32_t LastContext = -1;
  int32_t CurrentContext = -1;
  float LastRenderTime = 0.0f;

  GLCamera* Camera = nullptr;
  GLModelEngine* ModelEngine = nullptr;
  GLLightingEngine* LightingEngine = nullptr;
  GLTextureEngine* TextureEngine = nullptr;
  GLMaterialEngine* MaterialEngine = nullptr;
  GLDisplayListEngine* DisplayListEngine = nullptr;
  GLVertexBufferEngine* VertexBufferEngine = nullptr;
  GLShaderEngine* ShaderEngine = nullptr;
  GL_2DSystem* System2D = nullptr;
  GL_3DSystem* System3D = nullptr;
  GLSceneEngine* SceneEngine = nullptr;

 private:
  void StartUpOn(PlatformWindow* form, SDL_Window* window, const std::string& contextName, bool fullScreen,
                 int32_t refreshRate, int32_t colorBits, int32_t height, int32_t width, int32_t left, int32_t top);
  bool TrySetDisplayMode();
  // Full screen in the desktop's own mode; a refusal ends the process as a failed mode change does.
  void EnterDesktopFullScreen();
  [[noreturn]] void DisplaySettingsFailed();
  void SetLightModel();
  void ProbeBlending();
  PFNGLBLENDCOLORPROC blendColor_ = nullptr;
  PFNGLBLENDFUNCSEPARATEPROC blendFuncSeparate_ = nullptr;
  bool blendingProbed_ = false;
  void ReportError(const std::string& text);
};

inline KEXGL* kexgl() { return KEXGL::Current(); }

// Whether the GL driver or the window system offers the named extension (a case-sensitive
// substring test on both extension strings).
bool ExtensionSupported(const std::string& name);
