#include "platform/platform_gl.h"

#include <SDL.h>
#include <windows.h>

#include <string>

namespace platform {

// WGL's extensions of the current context's device, through WGL_ARB_extensions_string (or the
// older EXT entry point); the engine asks for the swap control by its WGL name.
std::string WindowSystemExtensions(SDL_Window* window) {
  (void)window;
  using ArbExtensions = const char*(WINAPI*)(HDC);
  using ExtExtensions = const char*(WINAPI*)();
  const char* text = nullptr;
  if (auto arb = reinterpret_cast<ArbExtensions>(SDL_GL_GetProcAddress("wglGetExtensionsStringARB"))) {
    text = arb(wglGetCurrentDC());
  } else if (auto ext = reinterpret_cast<ExtExtensions>(SDL_GL_GetProcAddress("wglGetExtensionsStringEXT"))) {
    text = ext();
  }
  return text != nullptr ? text : "";
}

}  // namespace platform
