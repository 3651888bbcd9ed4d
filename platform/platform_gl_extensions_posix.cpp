#include "platform/platform_gl.h"

#include <GL/glx.h>

#include <string>

namespace platform {

// GLX's extensions; a swap control among them is also named by its WGL name, which the engine asks for.
std::string WindowSystemExtensions(SDL_Window* window) {
  (void)window;
  Display* display = glXGetCurrentDisplay();
  if (display == nullptr) return {};
  const char* text = glXQueryExtensionsString(display, DefaultScreen(display));
  std::string extensions = text != nullptr ? text : "";
  for (const char* swapControl : {"GLX_EXT_swap_control", "GLX_MESA_swap_control", "GLX_SGI_swap_control"}) {
    if (extensions.find(swapControl) != std::string::npos) {
      extensions += " WGL_EXT_swap_control";
      break;
    }
  }
  return extensions;
}

}  // namespace platform
