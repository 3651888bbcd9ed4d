#include "platform/platform_window.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

#include "platform/platform_console.h"
#include "platform/platform_gl.h"
#include "platform/platform_session.h"

namespace {

// The longest a message loop sleeps without a due timer, so that it stays responsive.
constexpr int kIdleWaitMs = 100;

int64_t NowMs() { return static_cast<int64_t>(SDL_GetTicks64()); }

// Decodes one UTF-8 sequence at text[i]; returns its code point (or -1 when malformed) and advances i.
int32_t NextCodePoint(const char* text, size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int extra = (lead >= 0xF0) ? 3 : (lead >= 0xE0) ? 2 : (lead >= 0xC0) ? 1 : -1;
  if (extra < 0) return -1;
  int32_t code = lead & (0x3F >> extra);
  for (; extra > 0; --extra) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return -1;
    code = (code << 6) | (next & 0x3F);
    ++i;
  }
  return code;
}

}  // namespace

namespace platform {

bool InitWindowing(std::string& error) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    error = SDL_GetError();
    return false;
  }
  CatchEndRequests();
  return true;
}

void ShutDownWindowing() { SDL_Quit(); }

}  // namespace platform

PlatformTimer::PlatformTimer(PlatformWindow* owner, uint32_t intervalMs, bool enabled,
                             std::function<void()> onTimer)
    : owner_(owner), interval_(intervalMs), enabled_(false), onTimer_(std::move(onTimer)) {
  if (owner_ != nullptr) owner_->AddTimer(this);
  SetEnabled(enabled);
}

PlatformTimer::~PlatformTimer() {
  if (owner_ != nullptr) owner_->RemoveTimer(this);
}

void PlatformTimer::SetEnabled(bool enabled) {
  if (enabled && !enabled_) dueAt_ = NowMs() + interval_;
  enabled_ = enabled;
}

PlatformWindow::PlatformWindow(const std::string& caption) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return;
  // On X11 the framebuffer format is fixed when the window is created, so the GL context's pixel
  // format is requested here, before the window exists.
  platform::SetGLPixelFormat(platform::GLPixelFormat{});
  window_ = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth_,
                             clientHeight_,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    return;
  }
  windowID_ = SDL_GetWindowID(window_);
  SDL_StartTextInput();
  platform::WatchSessionEnd(window_, [this] { EndSession(); });
}

PlatformWindow::~PlatformWindow() {
  for (PlatformTimer* timer : timers_) timer->owner_ = nullptr;
  if (window_ == nullptr) return;
  platform::RestoreDisplayMode();
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

void PlatformWindow::SetClientSize(int width, int height) {
  if (width < 1 || height < 1) return;
  clientWidth_ = width;
  clientHeight_ = height;
  if (window_ != nullptr) SDL_SetWindowSize(window_, width, height);
}

void PlatformWindow::SetBorderless(bool borderless) {
  borderless_ = borderless;
  if (window_ != nullptr) SDL_SetWindowBordered(window_, borderless ? SDL_FALSE : SDL_TRUE);
}

void PlatformWindow::MoveTo(int x, int y) {
  if (window_ != nullptr) SDL_SetWindowPosition(window_, x, y);
}

void PlatformWindow::ClientOrigin(int32_t& x, int32_t& y) const {
  x = y = 0;
  if (window_ != nullptr) SDL_GetWindowPosition(window_, &x, &y);
}

void PlatformWindow::CentreOnScreen() {
  if (window_ != nullptr) SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void PlatformWindow::UsableDesktopSize(int& width, int& height) const {
  SDL_Rect bounds{0, 0, 0, 0};
  const int display = window_ != nullptr ? std::max(SDL_GetWindowDisplayIndex(window_), 0) : 0;
  if (SDL_GetDisplayUsableBounds(display, &bounds) != 0) SDL_GetDisplayBounds(display, &bounds);
  width = bounds.w;
  height = bounds.h;
}

// Looks for messages every few milliseconds rather than blocking in the window system's own wait:
// that wait leaves a marker in the queue behind which newly arrived messages would be dispatched a
// pass late, after the devices had already seen their keys.
void PlatformWindow::WaitForMessages(int timeoutMs) {
  constexpr int64_t kLookEveryMs = 5;
  if (window_ == nullptr) return;
  const int64_t deadline = NowMs() + std::max(timeoutMs, 0);
  for (;;) {
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) return;
    const int64_t left = deadline - NowMs();
    if (left <= 0) return;
    SDL_Delay(static_cast<Uint32>(std::min(left, kLookEveryMs)));
  }
}

void PlatformWindow::Show() {
  if (window_ == nullptr) return;
  SDL_ShowWindow(window_);
  hidden_ = false;
  SDL_ShowCursor(SDL_DISABLE);
}

void PlatformWindow::Close() {
  if (closed_ || closing_) return;
  bool canClose = true;
  FormCloseQuery(canClose);
  if (!canClose) return;
  CloseGranted();
  if (window_ != nullptr) SDL_HideWindow(window_);
}

// The session's end cannot be refused. A close already under way is left to finish as far as the
// system lets it.
void PlatformWindow::EndSession() {
  if (!closed_ && !closing_) CloseGranted();
}

void PlatformWindow::CloseGranted() {
  closing_ = true;
  FormClose();
  closing_ = false;
  closed_ = true;
  for (PlatformTimer* timer : timers_) timer->enabled_ = false;
}

void PlatformWindow::ProcessMessages() {
  if (platform::TakeEndRequest()) Close();
  SDL_Event event;
  while (!closed_ && SDL_PollEvent(&event) != 0) Dispatch(event);
  FireDueTimers();
}

void PlatformWindow::RunMessageLoop() {
  while (!closed_) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, MillisecondsToNextTimer()) != 0) Dispatch(event);
    ProcessMessages();
  }
}

void PlatformWindow::AddTimer(PlatformTimer* timer) {
  if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) timers_.push_back(timer);
}

void PlatformWindow::RemoveTimer(PlatformTimer* timer) {
  timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

void PlatformWindow::Dispatch(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:  // the close box of the last window, SIGTERM and SIGINT (SIGHUP and the console's events: see TakeEndRequest)
      Close();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.windowID == windowID_) DispatchWindowEvent(event.window.event);
      break;
    case SDL_TEXTINPUT:
      DispatchText(event.text.text);
      break;
    case SDL_KEYDOWN:
      DispatchKeyDown(event.key.keysym.sym, event.key.keysym.mod, event.key.repeat != 0);
      break;
    default:
      break;
  }
}

// Typed text arrives as UTF-8; the game takes 8-bit Latin-1 codes, so anything beyond that is dropped.
void PlatformWindow::DispatchText(const char* utf8) {
  size_t i = 0;
  while (!closed_ && utf8[i] != '\0') {
    const int32_t code = NextCodePoint(utf8, i);
    if (code >= 0x20 && code <= 0xFF && code != 0x7F) FormKeyPress(static_cast<uint8_t>(code));
  }
}

// Return, Backspace and Escape produce no text input but are typed characters of their own. A held
// Backspace repeats like typed text; a held Return or Escape does not: each answers the name entry
// once, and a repeat would answer the next player's entry as well, or leave it unanswered.
// Alt+Enter and F11 switch between window and full screen; Alt+Enter types no Return.
void PlatformWindow::DispatchKeyDown(int32_t keyCode, uint16_t modifiers, bool repeated) {
  const bool alt = (modifiers & KMOD_ALT) != 0;
  switch (keyCode) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (alt) {
        if (!repeated) FormToggleFullScreen();
      } else if (!repeated) {
        FormKeyPress(13);
      }
      break;
    case SDLK_F11:
      if (!repeated) FormToggleFullScreen();
      break;
    case SDLK_BACKSPACE:
      FormKeyPress(8);
      break;
    case SDLK_ESCAPE:
      if (!repeated) FormKeyPress(27);
      break;
    default:
      break;
  }
}

void PlatformWindow::DispatchWindowEvent(uint8_t event) {
  switch (event) {
    case SDL_WINDOWEVENT_CLOSE:
      Close();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // The player resized the window, or full screen came or went; the picture follows the drawable.
      SDL_GetWindowSize(window_, &clientWidth_, &clientHeight_);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      FormDeactivate();
      break;
    case SDL_WINDOWEVENT_HIDDEN:
      hidden_ = true;
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
      hidden_ = false;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimised_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      minimised_ = false;
      break;
    default:
      break;
  }
}

void PlatformWindow::FireDueTimers() {
  for (size_t i = 0; i < timers_.size() && !closed_; ++i) {
    PlatformTimer* timer = timers_[i];
    const int64_t now = NowMs();
    if (!timer->enabled_ || timer->firing_ || now < timer->dueAt_) continue;
    timer->dueAt_ = now + timer->interval_;
    // A handler may pump messages itself (the frame loop does); it must not re-enter its own timer.
    timer->firing_ = true;
    timer->onTimer_();
    timer->firing_ = false;
  }
}

int PlatformWindow::MillisecondsToNextTimer() const {
  int64_t wait = kIdleWaitMs;
  const int64_t now = NowMs();
  for (const PlatformTimer* timer : timers_) {
    if (timer->enabled_ && !timer->firing_) wait = std::min(wait, std::max<int64_t>(0, timer->dueAt_ - now));
  }
  return static_cast<int>(wait);
}
