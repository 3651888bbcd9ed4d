/*
 * Wraps SDL 2's window and GL functions for the engine. SetGLPixelFormat sets the attributes that
 * CreateGLWindow's windows and CreateGLContext's contexts are made with, so it has to come first.
 * The only state kept here is the window whose display mode SetFullScreenMode changed.
 * RestoreDisplayMode gives that display its mode back, and DestroyGLWindow forgets the window so
 * it is not used once it is gone.
 */
#include "platform/platform_gl.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
// The window that holds a changed display mode, if any.
SDL_Window* modeChangedWindow = nullptr;
}  // namespace

bool InitVideo(std::string& error) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  error = SDL_GetError();
  return false;
}

void SetGLPixelFormat(const GLPixelFormat& format) {
  // The colour bits of the pixel format spread over red, green and blue; no alpha plane is asked for.
  const int perChannel = format.ColorBits >= 24 ? 8 : (format.ColorBits >= 16 ? 5 : 3);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, perChannel);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, perChannel);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, perChannel);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format.DepthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, format.StencilBits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, format.DoubleBuffer ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
  // The compatibility profile keeps GL's older fixed-function calls available.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

SDL_Window* CreateGLWindow(const std::string& caption, int32_t width, int32_t height, bool visible) {
  const Uint32 flags = SDL_WINDOW_OPENGL | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
  return SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, flags);
}

void DestroyGLWindow(SDL_Window* window) {
  if (window == modeChangedWindow) modeChangedWindow = nullptr;
  if (window != nullptr) SDL_DestroyWindow(window);
}

GLContext CreateGLContext(SDL_Window* window, GLContext shareWith, std::string& error) {
  if (window == nullptr) {
    error = "no window";
    return nullptr;
  }
  // SDL shares a new context with whichever context is current, so shareWith is made current on
  // this window first.
  if (shareWith != nullptr && SDL_GL_MakeCurrent(window, shareWith) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, shareWith != nullptr ? 1 : 0);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  // Reset straight away, so that contexts created later elsewhere do not share by accident.
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  if (context == nullptr) error = SDL_GetError();
  return context;
}

bool MakeGLContextCurrent(SDL_Window* window, GLContext context) {
  return SDL_GL_MakeCurrent(window, context) == 0;
}

void DeleteGLContext(GLContext context) {
  if (context != nullptr) SDL_GL_DeleteContext(context);
}

GLContext CurrentGLContext() { return SDL_GL_GetCurrentContext(); }

void SwapGLBuffers(SDL_Window* window) {
  if (window != nullptr) SDL_GL_SwapWindow(window);
}

void* GLProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

bool SetSwapInterval(int32_t interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

int32_t GetSwapInterval() { return SDL_GL_GetSwapInterval(); }

bool SetFullScreenMode(SDL_Window* window, int32_t width, int32_t height, int32_t colorBits,
                       int32_t refreshRate) {
  (void)colorBits;  // every mode of this platform's displays carries true colour
  if (window == nullptr) return false;
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0) return false;
  // The first listed mode of that size and rate wins. For example, a request for 1920x1080 at 60
  // also takes a 1920x1080 mode that reports a rate of 0.
  for (int i = 0; i < SDL_GetNumDisplayModes(display); ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
    // A display that does not know its refresh rate reports 0 and accepts any request.
    const bool rateMatches = mode.refresh_rate == refreshRate || mode.refresh_rate == 0;
    if (mode.w != width || mode.h != height || !rateMatches) continue;
    if (SDL_SetWindowDisplayMode(window, &mode) != 0) return false;
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) return false;
    // Only this exclusive kind of full screen changes the display's mode, so only it is remembered
    // for RestoreDisplayMode.
    modeChangedWindow = window;
    return true;
  }
  // No listed mode matched, and the window stays as it was.
  return false;
}

void DrawableSize(SDL_Window* window, int32_t& width, int32_t& height) {
  width = 0;
  height = 0;
  // A null window reports 0 by 0.
  if (window != nullptr) SDL_GL_GetDrawableSize(window, &width, &height);
}

bool SetDesktopFullScreen(SDL_Window* window) {
  if (window == nullptr) return false;
  // The window covers the display by itself first: a desktop without a window manager does not act
  // on the full-screen request, and one with a window manager lets the request take over.
  SDL_Rect bounds;
  // An index of -1, when the window's display is unknown, falls back to display 0.
  if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &bounds) == 0) {
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
  }
  return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

bool LeaveFullScreen(SDL_Window* window) {
  if (window == nullptr) return false;
  return SDL_SetWindowFullscreen(window, 0) == 0;
}

void RestoreDisplayMode() {
  if (modeChangedWindow == nullptr) return;
  SDL_Window* window = modeChangedWindow;
  // Cleared before the call, so a second call, or a call after a failure, does nothing.
  modeChangedWindow = nullptr;
  // SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so this test holds only
  // for the mode-changing full screen. A window that has since gone to the desktop's full screen,
  // or back to a window, is left alone.
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN) {
    SDL_SetWindowFullscreen(window, 0);
  }
}

int32_t DisplayRefreshRate(SDL_Window* window) {
  // A null window, or one whose display is unknown, is measured on display 0.
  const int display = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

bool GetGammaRamp(SDL_Window* window, GammaRamp& ramp) {
  if (window == nullptr) return false;
  // The three tables lie one after another in the array: red at 0, green at 256 and blue at 512.
  return SDL_GetWindowGammaRamp(window, ramp.data(), ramp.data() + 256, ramp.data() + 512) == 0;
}

bool SetGammaRamp(SDL_Window* window, const GammaRamp& ramp) {
  if (window == nullptr) return false;
  return SDL_SetWindowGammaRamp(window, ramp.data(), ramp.data() + 256, ramp.data() + 512) == 0;
}

}  // namespace platform
