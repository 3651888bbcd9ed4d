#pragma once
// The GL side of the window system: pixel format, contexts and their sharing, buffer swap, swap
// interval, full-screen display modes, the gamma ramp and GL entry points looked up by name.
#include <array>
#include <cstdint>
#include <string>

struct SDL_Window;

namespace platform {

// What the GL drawing surface must offer. Windows that will carry a GL context are created after
// SetGLPixelFormat, because the window system picks the surface format when the window is made.
struct GLPixelFormat {
  int32_t ColorBits = 32;
  int32_t DepthBits = 24;
  int32_t StencilBits = 8;
  bool DoubleBuffer = true;
};

using GLContext = void*;

// Initialises the video layer (idempotent); false with the reason in error when there is no display.
bool InitVideo(std::string& error);
void SetGLPixelFormat(const GLPixelFormat& format);
// A window able to carry a GL context, hidden unless visible; nullptr on failure.
SDL_Window* CreateGLWindow(const std::string& caption, int32_t width, int32_t height, bool visible);
void DestroyGLWindow(SDL_Window* window);

// A context for the window; when shareWith is given, display lists and textures are shared with it.
GLContext CreateGLContext(SDL_Window* window, GLContext shareWith, std::string& error);
bool MakeGLContextCurrent(SDL_Window* window, GLContext context);
void DeleteGLContext(GLContext context);
GLContext CurrentGLContext();
void SwapGLBuffers(SDL_Window* window);

// The window system's own extension string. A swap-control extension of this platform also
// answers to the name "WGL_EXT_swap_control", under which the engine asks for it.
std::string WindowSystemExtensions(SDL_Window* window);
void* GLProcAddress(const char* name);
bool SetSwapInterval(int32_t interval);
int32_t GetSwapInterval();

// Switches the window to a full-screen display mode of exactly this size and refresh rate.
bool SetFullScreenMode(SDL_Window* window, int32_t width, int32_t height, int32_t colorBits,
                       int32_t refreshRate);

// The size in pixels GL draws into (larger than the window's size on HiDPI screens).
void DrawableSize(SDL_Window* window, int32_t& width, int32_t& height);
// The desktop's full screen, without a mode change; false when refused.
bool SetDesktopFullScreen(SDL_Window* window);
// Back to a window from either kind of full screen.
bool LeaveFullScreen(SDL_Window* window);
// Leaves a full-screen display mode set by SetFullScreenMode, giving the display its desktop mode back.
// Safe to call at any time, also on the way out of a fatal error.
void RestoreDisplayMode();
// The refresh rate of the display the window is on, 0 when the display does not say.
int32_t DisplayRefreshRate(SDL_Window* window);

// Gamma ramps: red, green and blue tables of 256 16-bit entries each.
using GammaRamp = std::array<uint16_t, 3 * 256>;
bool GetGammaRamp(SDL_Window* window, GammaRamp& ramp);
bool SetGammaRamp(SDL_Window* window, const GammaRamp& ramp);

}  // namespace platform
