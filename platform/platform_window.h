#pragma once
// The main window, its timers and the message loop, standing in for the Windows form.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

class PlatformWindow;

namespace platform {
// Initialises the windowing layer once per process; false (with the reason in error) when there is no display.
bool InitWindowing(std::string& error);
void ShutDownWindowing();
}  // namespace platform

// A window timer: fired by the window's message loop while enabled, at most once per due interval.
class PlatformTimer {
 public:
  PlatformTimer(PlatformWindow* owner, uint32_t intervalMs, bool enabled, std::function<void()> onTimer);
  ~PlatformTimer();
  PlatformTimer(const PlatformTimer&) = delete;
  PlatformTimer& operator=(const PlatformTimer&) = delete;

  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_; }
  uint32_t Interval() const { return interval_; }

 private:
  friend class PlatformWindow;
  PlatformWindow* owner_;
  uint32_t interval_;
  bool enabled_;
  bool firing_ = false;
  int64_t dueAt_ = 0;
  std::function<void()> onTimer_;
};

class PlatformWindow {
 public:
  // Creates the window hidden, with a border the player can drag and the design-time client size of
  // 244 x 115.
  explicit PlatformWindow(const std::string& caption);
  virtual ~PlatformWindow();
  PlatformWindow(const PlatformWindow&) = delete;
  PlatformWindow& operator=(const PlatformWindow&) = delete;

  // Handlers the message loop calls.
  virtual void FormCloseQuery(bool& canClose) { canClose = true; }
  // Also called, without asking FormCloseQuery, when the player's session ends (logging off, shutting
  // down); then from inside the message pump of a frame under way, which never resumes: the process
  // ends as soon as FormClose returns.
  virtual void FormClose() {}
  virtual void FormKeyPress(uint8_t character) { (void)character; }
  // The window lost the keyboard focus.
  virtual void FormDeactivate() {}
  // Alt+Enter or F11: switch between window and full screen.
  virtual void FormToggleFullScreen() {}

  // Sizes below 1 are ignored by the window system; the stored size then stays as it was.
  void SetClientSize(int width, int height);
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  void SetBorderless(bool borderless);
  bool Borderless() const { return borderless_; }
  void MoveTo(int x, int y);
  // The screen position of the client area's top left corner; 0, 0 without a window.
  void ClientOrigin(int32_t& x, int32_t& y) const;
  void CentreOnScreen();
  // The largest client area a window can have on the window's display (its usable bounds).
  void UsableDesktopSize(int& width, int& height) const;
  // Whether the picture can be seen at all: false while the window is hidden or minimised.
  bool Visible() const { return !hidden_ && !minimised_; }
  // Waits until a window message is pending or timeoutMs have passed, without taking the message.
  void WaitForMessages(int timeoutMs);
  // Shows the window and hides the mouse cursor over it.
  void Show();
  // Asks to close: FormCloseQuery decides, FormClose runs when granted; the timers stop and the loop ends.
  void Close();
  // Processes all pending window messages (events and due timers) and returns.
  void ProcessMessages();
  // Runs the message loop until the window has closed.
  void RunMessageLoop();
  bool Closed() const { return closed_; }

  SDL_Window* Handle() const { return window_; }
  void AddTimer(PlatformTimer* timer);
  void RemoveTimer(PlatformTimer* timer);

 private:
  void Dispatch(const SDL_Event& event);
  void DispatchText(const char* utf8);
  void DispatchKeyDown(int32_t keyCode, uint16_t modifiers, bool repeated);
  void DispatchWindowEvent(uint8_t event);
  void EndSession();
  void CloseGranted();
  void FireDueTimers();
  int MillisecondsToNextTimer() const;

  SDL_Window* window_ = nullptr;
  uint32_t windowID_ = 0;
  std::vector<PlatformTimer*> timers_;
  int clientWidth_ = 244;
  int clientHeight_ = 115;
  bool borderless_ = false;
  bool closing_ = false;  // FormClose is running
  bool closed_ = false;
  bool hidden_ = true;
  bool minimised_ = false;
};
