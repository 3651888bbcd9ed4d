#pragma once
// The main window, its timers and the message loop, standing in for the Windows form.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SDL_Window;

class PlatformWindow;

// A window timer: fired by the window's message loop while enabled.
class PlatformTimer {
 public:
  PlatformTimer(PlatformWindow* owner, uint32_t intervalMs, bool enabled, std::function<void()> onTimer);
  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_; }
  uint32_t Interval() const { return interval_; }

 private:
  friend class PlatformWindow;
  PlatformWindow* owner_;
  uint32_t interval_;
  bool enabled_;
  int64_t dueAt_ = 0;
  std::function<void()> onTimer_;
};

class PlatformWindow {
 public:
  explicit PlatformWindow(const std::string& caption);
  virtual ~PlatformWindow();

  // Handlers the message loop calls.
  virtual void FormCloseQuery(bool& canClose) { canClose = true; }
  virtual void FormClose() {}
  virtual void FormKeyPress(uint8_t character) { (void)character; }

  void SetClientSize(int width, int height);
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  void SetBorderless(bool borderless);
  void MoveTo(int x, int y);
  void CentreOnScreen();
  void Show();
  // Asks to close: FormCloseQuery decides, FormClose runs when granted and the loop then ends.
  void Close();
  // Processes all pending window messages (events and due timers) and returns.
  void ProcessMessages();
  // Runs the message loop until the window has closed.
  void RunMessageLoop();
  bool Closed() const { return closed_; }

  SDL_Window* Handle() const { return window_; }
  void AddTimer(PlatformTimer* timer);

 private:
  void DispatchPendingEvents();
  void FireDueTimers();

  SDL_Window* window_ = nullptr;
  std::vector<PlatformTimer*> timers_;
  int clientWidth_ = 244;
  int clientHeight_ = 115;
  bool closed_ = false;
};
