#include "platform/platform_session.h"

namespace platform {

// Ignores the window and the handler, so onEnd is never called.
void WatchSessionEnd(SDL_Window*, std::function<void()>) {}

}  // namespace platform
