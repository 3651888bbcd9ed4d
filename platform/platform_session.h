#pragma once
// The end of the player's session (logging off, shutting down, restarting) as the window system tells
// it to the main window. Windows sends WM_QUERYENDSESSION and WM_ENDSESSION to every top-level window
// and may end the process as soon as WM_ENDSESSION has been answered; SDL passes both on unanswered.
// On Linux the session's end arrives as SIGTERM or SIGHUP, which close the window in order through the
// message loop: there is nothing to watch.
#include <functional>

struct SDL_Window;

namespace platform {

// Calls onEnd once when the session ends, inside the window system's message pump (wherever the
// frame loop happens to pump messages) and before answering; the process ends as soon as onEnd
// returns, so onEnd writes whatever must not be lost, and the interrupted frame never resumes.
void WatchSessionEnd(SDL_Window* window, std::function<void()> onEnd);

}  // namespace platform
