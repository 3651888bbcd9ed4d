#pragma once
// The display at run time: where the 640 x 480 picture lies in the window's drawable, window or full
// screen, the window size, vertical sync and the frame cap. The options screen and the window's keys
// change the display through this interface while the game runs.
#include <cstdint>

class KEXGL;
class GLVSync;
class PlatformWindow;

// A rectangle of the drawable in pixels; Left and Top count from the lower left corner, as GL does.
struct TPictureRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 640;
  int32_t Height = 480;
  bool operator==(const TPictureRect&) const = default;
};

// The largest rectangle of the virtual screen's 4:3 shape that fits the drawable, centred, with no side
// longer than limit pixels (0: no limit). Bars of black remain where the drawable's shape differs.
TPictureRect FitPicture(int32_t drawableWidth, int32_t drawableHeight, int32_t limit);

// Limits a window size to the largest the screen allows; true when it had to be limited.
bool FitWindowSize(int32_t& width, int32_t& height, int32_t maxWidth, int32_t maxHeight);

enum class TScreenMode : int32_t {
  Window = 0,
  FullScreenMode = 1,     // full screen in a display mode of its own
  DesktopFullScreen = 2,  // full screen in the desktop's mode, the picture letterboxed
};

// MaxFPS values with a meaning of their own.
inline constexpr int32_t kFrameCapDisplayRate = -1;  // the display's refresh rate
inline constexpr int32_t kFrameCapNone = 0;

struct TDisplayState {
  TScreenMode Mode = TScreenMode::Window;
  int32_t WindowWidth = 640;  // the client size the window has, or gets back when full screen ends
  int32_t WindowHeight = 480;
  int32_t DrawableWidth = 640;  // pixels GL draws into
  int32_t DrawableHeight = 480;
  TPictureRect Picture;
  bool VSyncSupported = false;
  bool VSync = false;
  int32_t MaxFPS = kFrameCapDisplayRate;
  int32_t RefreshRate = 60;  // the display's, 60 where it does not say
  double FramePeriod = 0.0;  // seconds the frame loop paces to; 0 when it does not wait
};

class GLDisplay {
 public:
  explicit GLDisplay(KEXGL& gl) : gl_(gl) {}

  // ---- the run-time interface
  // Full screen switched on at run time is the desktop's full screen; off returns to the window's size and
  // place before it.
  void SetFullScreen(bool on);
  void ToggleFullScreen();
  // The window's client size; limited to the screen (one log line says so). In full screen it is kept
  // for the return to the window.
  void SetWindowSize(int32_t width, int32_t height);
  void SetVSync(bool on);
  // False once the driver was found to offer no vertical sync ("VSync not supported!").
  bool VSyncAvailable() const;
  // kFrameCapDisplayRate, kFrameCapNone or frames per second.
  void SetMaxFPS(int32_t fps) { maxFPS_ = fps < 0 ? kFrameCapDisplayRate : fps; }
  TDisplayState State() const;
  // The frame loop's pace: with vertical sync on, the swap waits and the cap only applies when set
  // explicitly; otherwise the display's refresh rate unless MaxFPS says otherwise.
  double FramePeriod() const;

  // ---- for the GL subsystem and the scene
  void AttachVSync(GLVSync* vsync) { vsync_ = vsync; }
  void DetachVSync(const GLVSync* vsync) {
    if (vsync_ == vsync) vsync_ = nullptr;
  }
  void SetMode(TScreenMode mode) { mode_ = mode; }
  TScreenMode Mode() const { return mode_; }
  // The window size to return to; limited to the screen, with one log line when report is set.
  void RememberWindowSize(int32_t width, int32_t height, bool report = true);
  // Limits a window size to the usable area of the form's screen; logs one line when it had to.
  static bool LimitToScreen(const PlatformWindow* form, int32_t& width, int32_t& height, bool report = true);
  // Reads the drawable size; when it changed (or always when forced), fits the picture into it and sets
  // the viewport there. True when the viewport was set.
  bool UpdatePicture(bool force = false);
  const TPictureRect& Picture() const { return picture_; }

 private:
  int32_t PictureLimit();
  void RememberWindowPlace(const PlatformWindow& form);
  KEXGL& gl_;
  GLVSync* vsync_ = nullptr;
  TScreenMode mode_ = TScreenMode::Window;
  int32_t windowWidth_ = 640;
  int32_t windowHeight_ = 480;
  bool windowPlaced_ = false;  // the window's place before full screen is known
  int32_t windowX_ = 0;
  int32_t windowY_ = 0;
  int32_t drawableWidth_ = -1;
  int32_t drawableHeight_ = -1;
  int32_t limit_ = -1;
  bool limitReported_ = false;
  int32_t maxFPS_ = kFrameCapDisplayRate;
  TPictureRect picture_;
};
