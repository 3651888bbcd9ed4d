/*
 * Error text reaches the user through SDL's message box when there is a display, and through
 * standard error otherwise.
 */
#include "platform/platform_dialog.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {
bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}
}  // namespace

bool DialogsEnabled() {
  const char* off = std::getenv("KAROM_NO_DIALOGS");
  if (off && std::strcmp(off, "1") == 0) return false;
  // Only a non-empty DISPLAY or WAYLAND_DISPLAY counts as a display, and KAROM_NO_DIALOGS must be
  // exactly "1" to switch dialogs off.
  return EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY");
}

void ShowErrorDialog(const std::string& text) {
  // A box that is off or fails to open falls through to standard error, so the text still appears.
  if (DialogsEnabled() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Karom", text.c_str(), nullptr) == 0) {
    return;
  }
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

void AnnounceError(const std::string& text, bool dialog) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  if (dialog && DialogsEnabled()) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Karom", text.c_str(), nullptr);
}

}  // namespace platform
