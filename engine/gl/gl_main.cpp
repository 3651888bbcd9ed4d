/*
 * Runs the GL subsystem. KEXGL owns every sub-engine, a fixed table of rendering contexts and the
 * display settings, and it can be reached through Current while it lives. Start-up creates and
 * selects the primary context, applies the display mode and the default GL state, fits the
 * picture, and then starts the sub-engines in order. Each frame, Render updates the picture,
 * applies the camera, draws the scene and overlay, swaps buffers and clears. SetViewport keeps
 * Display, the current context's settings, the camera projection and the 2D aspect in step.
 */
#include "engine/gl/gl_main.h"

#include <algorithm>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "engine/gl/gl_camera.h"
#include "engine/gl/gl_displaylistengine.h"
#include "engine/gl/gl_lightingengine.h"
#include "engine/gl/gl_materialengine.h"
#include "engine/gl/gl_model.h"
#include "engine/gl/gl_shaderengine.h"
#include "engine/gl/gl_textureengine.h"
#include "engine/gl/gl_vertexbufferengine.h"
#include "engine/gl2d/gl_2D.h"
#include "engine/gl2d/gl_scene_main.h"
#include "platform/platform_gl.h"
#include "platform/platform_window.h"

namespace {

// Set by the constructor and cleared by the destructor only when it still points to that instance,
// so the most recently built KEXGL is the current one.
KEXGL* currentGL = nullptr;
constexpr size_t kShortName = 32;

// Context names are cut to their first 32 characters.
std::string Cut(const std::string& text) { return text.substr(0, kShortName); }

void Log(const std::string& line) { KEXEngine::Current()->Console->AddLine(line); }

const char* ErrorName(GLenum code) {
  switch (code) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: return "Unknown Error";
  }
}

void SetCapability(GLenum capability, bool on) {
  if (on) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

// Deletes the object and nulls the member, so no member is left pointing at a destroyed
// sub-engine.
template <class T>
void DeleteOwned(T*& engine) {
  delete engine;
  engine = nullptr;
}

}  // namespace

KEXGL::KEXGL(KEXObject* parent) : KEXObject(parent, "KEX GL Main") {
  currentGL = this;
  Camera = new GLCamera(this);
  ModelEngine = new GLModelEngine(this);
  LightingEngine = new GLLightingEngine(this);
  TextureEngine = new GLTextureEngine(this);
  MaterialEngine = new GLMaterialEngine(this);
  DisplayListEngine = new GLDisplayListEngine(this);
  VertexBufferEngine = new GLVertexBufferEngine(this);
  ShaderEngine = new GLShaderEngine(this);
  System2D = new GL_2DSystem(this);
  System3D = new GL_3DSystem(this);
  SceneEngine = new GLSceneEngine(this);
}

KEXGL::~KEXGL() {
  // Logging is skipped when no engine or console is available at shutdown.
  KEXConsole* console = KEXEngine::Current() != nullptr ? KEXEngine::Current()->Console : nullptr;
  if (console != nullptr) {
    console->AddSeparator();
    console->AddLine("KEX GL: Shut down...");
  }
  DeleteAllRenderingContexts();
  // The sub-engines go in the order they were made, camera first and scene engine last.
  DeleteOwned(Camera);
  DeleteOwned(ModelEngine);
  DeleteOwned(LightingEngine);
  DeleteOwned(TextureEngine);
  DeleteOwned(MaterialEngine);
  DeleteOwned(DisplayListEngine);
  DeleteOwned(VertexBufferEngine);
  DeleteOwned(ShaderEngine);
  DeleteOwned(System2D);
  DeleteOwned(System3D);
  DeleteOwned(SceneEngine);
  if (console != nullptr) {
    console->AddSeparator();
    console->AddBlank();
  }
  if (currentGL == this) currentGL = nullptr;
}

KEXGL* KEXGL::Current() { return currentGL; }

void KEXGL::ReportError(const std::string& text) { KEXEngine::Current()->ReportError("KEX_GL", text); }

// ---- start-up --------------------------------------------------------------------------------

void KEXGL::StartUp(PlatformWindow* form, const std::string& contextName, bool fullScreen, int32_t refreshRate,
                    int32_t colorBits, int32_t height, int32_t width, int32_t left, int32_t top) {
  // Both overloads lead into StartUpOn. When a form is given, its own handle replaces the window.
  StartUpOn(form, nullptr, contextName, fullScreen, refreshRate, colorBits, height, width, left, top);
}

void KEXGL::StartUp(SDL_Window* window, const std::string& contextName, bool fullScreen, int32_t refreshRate,
                    int32_t colorBits, int32_t height, int32_t width, int32_t left, int32_t top) {
  StartUpOn(nullptr, window, contextName, fullScreen, refreshRate, colorBits, height, width, left, top);
}

void KEXGL::StartUpOn(PlatformWindow* form, SDL_Window* window, const std::string& contextName, bool fullScreen,
                      int32_t refreshRate, int32_t colorBits, int32_t height, int32_t width, int32_t left,
                      int32_t top) {
  KEXConsole* console = KEXEngine::Current()->Console;
  console->AddSeparator();
  console->AddLine("Initializing Module: KEX GL");
  console->AddBlank();
  console->AddLine("KEX GL: Initializing...");

  // The parameters come as height then width, but they are stored here as width then height.
  Display = TDisplaySettings{left, top, width, height, colorBits, refreshRate, fullScreen};
  Form = form;
  Window = window;
  if (form != nullptr) {
    if (fullScreen) form->SetBorderless(true);
    Window = form->Handle();
  }
  // A missing handle is only reported here; CreateRenderingContext then calls FatalError for it.
  if (Window == nullptr) ReportError("Could not find device handle!");

  CreateRenderingContext(Window, "PRIMARY");
  SelectRenderingContext(0);
  // Full screen ends in a window of the size asked for, or of the virtual screen's size.
  if (width > 0 && height > 0) {
    // A window size is remembered only when both sides are positive, and its log line is
    // suppressed when starting in full screen.
    DisplayControl.RememberWindowSize(width, height, !fullScreen);
  }
  // In a window this only stores the settings; in full screen it switches the mode.
  ApplyDisplayMode();
  SetDefaultState();
  // Forced, so the picture and viewport are set even if the drawable size already matches.
  DisplayControl.UpdatePicture(true);
  StartUpSubSystems();
  // The primary context is created as PRIMARY and renamed only after the sub-engines have started.
  Contexts[0].Name = Cut(contextName);
}

void KEXGL::StartUpSubSystems() {
  KEXConsole* console = KEXEngine::Current()->Console;
  console->AddBlank();
  console->AddLine("KEX GL: Initializing sub systems...");
  Camera->StartUp();
  ModelEngine->StartUp();
  LightingEngine->StartUp();
  TextureEngine->StartUp();
  MaterialEngine->StartUp();
  DisplayListEngine->StartUp();
  VertexBufferEngine->StartUp();
  ShaderEngine->StartUp();
  System2D->AnnounceInitialized();
  System3D->AnnounceInitialized();
  SceneEngine->AnnounceInitialized();
  console->AddSeparator();
  console->AddBlank();
  StartUpHook();
}

// ---- rendering contexts ----------------------------------------------------------------------

int32_t KEXGL::CreateRenderingContext(SDL_Window* handle, const std::string& name) {
  // Contexts fill upward from index 0. LastContext only grows, so deleted slots are not reused.
  const int32_t index = LastContext + 1;
  if (index >= kMaxContexts) {
    ReportError("No free rendering context!");
    return -1;
  }
  if (handle == nullptr) KEXEngine::Current()->FatalError(1, "Can't create device context.");

  platform::GLPixelFormat format;
  // Only the low eight bits of the colour depth go into the pixel format.
  format.ColorBits = Display.ColorBits & 0xFF;
  platform::SetGLPixelFormat(format);
  Log("KEX GL: Device Context created!");

  // Lists are shared when the context is made: the window system cannot join two existing contexts.
  std::string error;
  // Every context after the first shares lists with context 0. If sharing fails, the error is
  // reported and an unshared context is made instead.
  void* shareWith = index > 0 ? Contexts[0].RC : nullptr;
  void* context = platform::CreateGLContext(handle, shareWith, error);
  if (context == nullptr && shareWith != nullptr) {
    ReportError("Could not share GL lists!");
    context = platform::CreateGLContext(handle, nullptr, error);
  }
  if (context == nullptr) KEXEngine::Current()->FatalError(1, "Can't create a GL rendering context.");
  if (!platform::MakeGLContextCurrent(handle, context)) {
    platform::DeleteGLContext(context);
    KEXEngine::Current()->FatalError(1, "Can't activate the GL rendering context.");
  }
  // GL light-model state belongs to each context, so every new context gets it.
  SetLightModel();
  Log("KEX GL: Rendering Context created!");

  RenderingContext& entry = Contexts[index];
  entry.Active = true;
  entry.Name = Cut(name);
  entry.DC = handle;
  entry.RC = context;
  entry.Settings = Display;
  LastContext = index;
  return index;
}

void KEXGL::SelectRenderingContext(int32_t index) {
  // A slot in range that is inactive is reported but still selected. An index out of range is
  // reported and ignored.
  if (index < 0 || index >= kMaxContexts || !Contexts[index].Active) {
    ReportError("Selected Rendering Context does not exist!");
    if (index < 0 || index >= kMaxContexts) return;
  }
  CurrentContext = index;
  RenderingContext& entry = Contexts[index];
  platform::MakeGLContextCurrent(entry.DC, entry.RC);
  Display = entry.Settings;
  // Selecting restores the context's saved viewport and resets the texture and shader bindings.
  SetViewport(Display.Left, Display.Top, Display.Width, Display.Height);
  ResetBindings();
}

void KEXGL::DeleteRenderingContext(int32_t index) {
  if (index < 0 || index >= kMaxContexts) return;
  RenderingContext& entry = Contexts[index];
  if (entry.RC != nullptr) {
    // The context is released first if it is the current one.
    if (platform::CurrentGLContext() == entry.RC) platform::MakeGLContextCurrent(entry.DC, nullptr);
    platform::DeleteGLContext(entry.RC);
  }
  entry.RC = nullptr;
  entry.Active = false;
}

void KEXGL::DeleteAllRenderingContexts() {
  for (int32_t i = 0; i < kMaxContexts; ++i) {
    if (Contexts[i].Active) DeleteRenderingContext(i);
  }
}

void KEXGL::GetCurrentSettings(RenderingContext& out) const {
  if (CurrentContext >= 0) {
    // Without a selected context, the result is an empty entry carrying only the current Display.
    out = Contexts[CurrentContext];
  } else {
    out = RenderingContext{};
    out.Settings = Display;
  }
}

SDL_Window* KEXGL::GetCurrentDC() const { return CurrentContext >= 0 ? Contexts[CurrentContext].DC : nullptr; }

// ---- display and viewport --------------------------------------------------------------------

void KEXGL::SetDisplayMode(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate, int32_t colorBits) {
  Display.Width = width;
  Display.Height = height;
  Display.FullScreen = fullScreen;
  Display.RefreshRate = refreshRate;
  Display.ColorBits = colorBits;
  // In windowed mode the values are only stored.
  if (!fullScreen) return;
  // Negative sizes go to DisplaySettingsFailed, which reports the error and calls FatalError.
  if (width < 0 || height < 0) DisplaySettingsFailed();
  // Full screen without a size is the desktop's full screen.
  if (width == 0 || height == 0) {
    EnterDesktopFullScreen();
    return;
  }
  if (Form != nullptr) {
    int32_t clientWidth = width;
    int32_t clientHeight = height;
    // The form is sized to the requested mode, cut to the usable desktop, without a log line.
    GLDisplay::LimitToScreen(Form, clientWidth, clientHeight, false);
    Form->SetBorderless(true);
    Form->SetClientSize(clientWidth, clientHeight);
    Form->MoveTo(0, 0);
  }
  if (!TrySetDisplayMode()) {
    // Example: if 1024 x 768 at 75 Hz fails, the call repeats at 60 Hz. If 60 Hz also fails,
    // desktop full screen is used instead.
    if (refreshRate != 60) {
      SetDisplayMode(width, height, fullScreen, 60, colorBits);
      return;
    }
    Log("KEX GL: Display mode " + std::to_string(width) + " x " + std::to_string(height) +
        " is not available; using the desktop's full screen");
    EnterDesktopFullScreen();
    return;
  }
  DisplayControl.SetMode(TScreenMode::FullScreenMode);
  // The new settings are copied into the current context, so a later SelectRenderingContext
  // restores them.
  if (CurrentContext >= 0) Contexts[CurrentContext].Settings = Display;
  SetViewport(Display.Left, Display.Top, Display.Width, Display.Height);
  DisplayControl.UpdatePicture(true);
}

void KEXGL::EnterDesktopFullScreen() {
  // Failure here is fatal, whereas GLDisplay::SetFullScreen simply stays windowed.
  if (!platform::SetDesktopFullScreen(Window)) DisplaySettingsFailed();
  DisplayControl.SetMode(TScreenMode::DesktopFullScreen);
  if (CurrentContext >= 0) Contexts[CurrentContext].Settings = Display;
  DisplayControl.UpdatePicture(true);
}

void KEXGL::DisplaySettingsFailed() {
  ReportError("Could not set display settings!");
  KEXEngine::Current()->FatalError(0, "Shutting down");
}

bool KEXGL::TrySetDisplayMode() {
  return platform::SetFullScreenMode(Window, Display.Width, Display.Height, Display.ColorBits,
                                     Display.RefreshRate);
}

void KEXGL::ApplyDisplayMode() {
  SetDisplayMode(Display.Width, Display.Height, Display.FullScreen, Display.RefreshRate, Display.ColorBits);
}

void KEXGL::SetViewport(int32_t left, int32_t top, int32_t width, int32_t height) {
  Display.Left = left;
  Display.Top = top;
  Display.Width = width;
  Display.Height = height;
  if (CurrentContext >= 0) Contexts[CurrentContext].Settings = Display;
  glViewport(left, top, width, height);
  // Each viewport change re-runs the camera projection, since the camera reads its aspect from
  // Display.
  Camera->UpdateProjection();
  System2D->UpdateAspect(left, top, width, height);
}

void KEXGL::SetLightModel() {
  const GLfloat ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
}

void KEXGL::SetDefaultState() {
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  glShadeModel(GL_SMOOTH);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClearDepth(1.0);
  glDepthFunc(GL_LEQUAL);
  glLoadIdentity();
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
  SetLightModel();
  // Ends with a viewport update, so the projection matches the current Display.
  SetViewport(Display.Left, Display.Top, Display.Width, Display.Height);
}

// ---- state switches --------------------------------------------------------------------------

void KEXGL::SetDepthTest(bool on) { SetCapability(GL_DEPTH_TEST, on && Permissions.AllowDepthTest); }
// Each switch enables its capability only when the caller asks for it and the permission or engine
// flag allows it. A false flag always disables it.
void KEXGL::SetBlending(bool on) { SetCapability(GL_BLEND, on && Permissions.AllowBlending); }
void KEXGL::SetFog(bool on) { SetCapability(GL_FOG, on && Permissions.AllowFog); }
void KEXGL::SetCulling(bool on) { SetCapability(GL_CULL_FACE, on && Permissions.AllowCulling); }
void KEXGL::SetLighting(bool on) { SetCapability(GL_LIGHTING, on && LightingEngine->Enabled); }
void KEXGL::SetColorMaterial(bool on) { SetCapability(GL_COLOR_MATERIAL, on && MaterialEngine->Enabled); }
void KEXGL::SetAlphaTest(bool on) { SetCapability(GL_ALPHA_TEST, on && Permissions.AllowAlphaTest); }

void KEXGL::SetScissor(bool on, int32_t left, int32_t bottom, int32_t width, int32_t height) {
  // Negative sizes become 0. Turning the test off leaves the scissor box untouched.
  if (on) glScissor(left, bottom, std::max(0, width), std::max(0, height));
  SetCapability(GL_SCISSOR_TEST, on);
}

void KEXGL::SetTexturing(bool on) {
  if (on && TextureEngine->Enabled) {
    glEnable(GL_TEXTURE_2D);
  } else {
    // Turning texturing off, or a disabled texture engine, disables every texture unit, not just
    // GL_TEXTURE_2D.
    TextureEngine->DisableAllUnits();
  }
}

void KEXGL::SetFlatShading(bool on) {
  // Smooth shading is used only when flat shading is not requested and smooth shading is allowed.
  glShadeModel(on || !Permissions.AllowSmoothShading ? GL_FLAT : GL_SMOOTH);
}

void KEXGL::SetSmoothing(bool on) {
  const bool enable = on && Permissions.AllowSmoothing;
  SetCapability(GL_POINT_SMOOTH, enable);
  SetCapability(GL_LINE_SMOOTH, enable);
}

// Opaque and Average share the alpha blend. Negative and Modulate premultiply the colour by alpha,
// and Negative inverts it first: (1, 0, 0) at alpha 0.5 gives (0, 0.5, 0.5, 0.5). Unknown modes
// change nothing.
void KEXGL::SetBlendMode(int32_t mode, const vec3& color, float alpha) {
  switch (mode) {
    case kBlendOpaque:
    case kBlendAverage:
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glColor4f(color.x, color.y, color.z, alpha);
      break;
    case kBlendAdditive:
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      glColor4f(color.x, color.y, color.z, alpha);
      break;
    case kBlendNegative:
      glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
      glColor4f((1.0f - color.x) * alpha, (1.0f - color.y) * alpha, (1.0f - color.z) * alpha, alpha);
      break;
    case kBlendSaturate:
      glBlendFunc(GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_DST_ALPHA);
      glColor4f(color.x, color.y, color.z, alpha);
      break;
    case kBlendMultiply:
      glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
      glColor4f(color.x, color.y, color.z, alpha);
      break;
    case kBlendModulate:
      glBlendFunc(GL_ZERO, GL_SRC_COLOR);
      glColor4f(color.x * alpha, color.y * alpha, color.z * alpha, alpha);
      break;
    default:
      break;
  }
}

void KEXGL::ProbeBlending() {
  // The extension lookup runs once. A function pointer stays null when its extension is missing,
  // and the callers then return false.
  if (blendingProbed_) return;
  blendingProbed_ = true;
  if (ExtensionSupported("GL_EXT_blend_color")) {
    blendColor_ = reinterpret_cast<PFNGLBLENDCOLORPROC>(platform::GLProcAddress("glBlendColor"));
  }
  if (ExtensionSupported("GL_EXT_blend_func_separate")) {
    blendFuncSeparate_ = reinterpret_cast<PFNGLBLENDFUNCSEPARATEPROC>(platform::GLProcAddress("glBlendFuncSeparate"));
  }
}

bool KEXGL::SetTintBlend(const vec3& color) {
  ProbeBlending();
  if (blendColor_ == nullptr) return false;
  SetBlending(true);
  blendColor_(color.x, color.y, color.z, 1.0f);
  // Both factors use the constant colour, so source and destination are each multiplied by it.
  glBlendFunc(GL_CONSTANT_COLOR, GL_CONSTANT_COLOR);
  return true;
}

bool KEXGL::SetSeparateBlend(GLenum sourceColor, GLenum destinationColor, GLenum sourceAlpha,
                             GLenum destinationAlpha) {
  ProbeBlending();
  if (blendFuncSeparate_ == nullptr) return false;
  SetBlending(true);
  blendFuncSeparate_(sourceColor, destinationColor, sourceAlpha, destinationAlpha);
  return true;
}

// ---- errors and frames -----------------------------------------------------------------------

bool KEXGL::CheckError() {
  const GLenum first = glGetError();
  if (first == GL_NO_ERROR) return false;
  // Drain the remaining codes; only the first is reported.
  for (int guard = 0; guard < 64 && glGetError() != GL_NO_ERROR; ++guard) {
  }
  ReportError(std::string("GL Error occurred:") + "\n\r" + ErrorName(first));
  return true;
}

void KEXGL::ResetBindings() {
  TextureEngine->ResetBindings();
  ShaderEngine->ResetBindings();
}

void KEXGL::Render() {
  // Before StartUp there is neither a surface nor started sub-engines to draw with.
  if (CurrentContext < 0) return;
  int64_t start = 0;
  KEXEngine::Current()->Timer->ReadCounter(start);
  // Unforced, so it does work only when the drawable size changed since the last frame.
  DisplayControl.UpdatePicture();
  // Bindings are reset and all texture units disabled before drawing, so each frame starts from
  // the same state.
  ResetBindings();
  TextureEngine->DisableAllUnits();
  glLoadIdentity();
  Camera->ApplyView();
  SceneEngine->RenderCurrentScene();
  System2D->RenderOverlay();
  // Dynamic lights are dropped after each frame's drawing.
  LightingEngine->ClearDynamicLights();
  glFlush();
  platform::SwapGLBuffers(GetCurrentDC());
  CheckError();
  // Depth writes are switched on before the clear because glClear honours the depth mask. The
  // buffers are then ready for the next frame.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // The time from the start of Render to after the swap and clear, measured with the performance
  // counter.
  LastRenderTime = KEXEngine::Current()->Timer->SecondsSince(start);
}

// ---- extensions ------------------------------------------------------------------------------

bool ExtensionSupported(const std::string& name) {
  const auto* driver = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // A leading space is added to the driver's list, and the window system's extensions, when there
  // are any, are put in front of it.
  std::string text = " " + std::string(driver != nullptr ? driver : "");
  KEXGL* gl = KEXGL::Current();
  const std::string windowSystem = platform::WindowSystemExtensions(gl != nullptr ? gl->GetCurrentDC() : nullptr);
  if (!windowSystem.empty()) text = " " + windowSystem + " " + text;
  // A name at least as long as the whole combined list cannot be in it.
  if (text.size() <= name.size()) return false;
  return text.find(name) != std::string::npos;
}
