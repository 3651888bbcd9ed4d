/*
 * Implements the run-time display control. FitPicture and FitWindowSize are pure size
 * calculations. GLDisplay uses them to place the 4:3 picture inside the drawable, to switch
 * between window and desktop full screen while remembering the window's size and place, and to
 * report the frame pacing. UpdatePicture runs on each KEXGL::Render but only does work when the
 * drawable's size changed or when forced. The picture limit is read from the driver once and then
 * cached.
 */
#include "engine/gl/gl_display.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/gl/gl_main.h"
#include "engine/gl/gl_vsync.h"
#include "platform/platform_gl.h"
#include "platform/platform_window.h"

namespace {

constexpr int32_t kVirtualWidth = 640;
constexpr int32_t kVirtualHeight = 480;
constexpr int32_t kUnknownRefreshRate = 60;

void Log(const std::string& line) { KEXEngine::Current()->Console->AddLine(line); }

std::string SizeText(int32_t width, int32_t height) { return std::to_string(width) + " x " + std::to_string(height); }

}  // namespace

// Example: a 1920 x 1080 drawable with no limit. Since 1920*480 > 1080*640, the width becomes
// round(1080*640/480) = 1440 and the height stays 1080, giving Left 240 and Top 0. Negative
// drawable sizes count as 0.
TPictureRect FitPicture(int32_t drawableWidth, int32_t drawableHeight, int32_t limit) {
  int32_t width = std::max(drawableWidth, 0);
  int32_t height = std::max(drawableHeight, 0);
  if (limit > 0) {
    width = std::min(width, limit);
    height = std::min(height, limit);
  }
  // Integer cross-multiplication keeps an exact 4:3 drawable exact.
  if (static_cast<int64_t>(width) * kVirtualHeight > static_cast<int64_t>(height) * kVirtualWidth) {
    width = static_cast<int32_t>(std::lround(static_cast<double>(height) * kVirtualWidth / kVirtualHeight));
  } else {
    height = static_cast<int32_t>(std::lround(static_cast<double>(width) * kVirtualHeight / kVirtualWidth));
  }
  TPictureRect picture;
  picture.Width = width;
  picture.Height = height;
  // Offsets use the drawable's full size rather than the limited one, so a limited picture stays
  // centred in the whole drawable.
  picture.Left = (std::max(drawableWidth, 0) - width) / 2;
  picture.Top = (std::max(drawableHeight, 0) - height) / 2;
  return picture;
}

bool FitWindowSize(int32_t& width, int32_t& height, int32_t maxWidth, int32_t maxHeight) {
  bool limited = false;
  if (maxWidth > 0 && width > maxWidth) {
    width = maxWidth;
    limited = true;
  }
  if (maxHeight > 0 && height > maxHeight) {
    height = maxHeight;
    limited = true;
  }
  return limited;
}

void GLDisplay::SetFullScreen(bool on) {
  // If the display is already in the asked state, nothing happens; either full-screen mode counts
  // as on.
  if (on == (mode_ != TScreenMode::Window)) return;
  SDL_Window* window = gl_.Window;
  PlatformWindow* form = gl_.Form;
  if (on) {
    if (form != nullptr) RememberWindowPlace(*form);
    if (form != nullptr) form->SetBorderless(true);
    // If the platform refuses, mode_ stays Window and the display's FullScreen flag is not set.
    if (!platform::SetDesktopFullScreen(window)) return;
    mode_ = TScreenMode::DesktopFullScreen;
    gl_.Display.FullScreen = true;
    return;
  }
  platform::LeaveFullScreen(window);
  mode_ = TScreenMode::Window;
  gl_.Display.FullScreen = false;
  if (form != nullptr) {
    form->SetBorderless(false);
    // The window gets back its remembered client size, then its remembered place, or the screen's
    // centre when no place was recorded.
    form->SetClientSize(windowWidth_, windowHeight_);
    if (windowPlaced_) {
      form->MoveTo(windowX_, windowY_);
    } else {
      form->CentreOnScreen();
    }
  }
}

// The window as the player left it (resized or moved by hand, say) is where full screen returns to.
void GLDisplay::RememberWindowPlace(const PlatformWindow& form) {
  // A client area smaller than one pixel leaves the earlier size and place in force.
  if (form.ClientWidth() < 1 || form.ClientHeight() < 1) return;
  windowWidth_ = form.ClientWidth();
  windowHeight_ = form.ClientHeight();
  form.ClientOrigin(windowX_, windowY_);
  windowPlaced_ = true;
}

void GLDisplay::ToggleFullScreen() { SetFullScreen(mode_ == TScreenMode::Window); }

void GLDisplay::SetWindowSize(int32_t width, int32_t height) {
  if (width < 1 || height < 1) return;
  RememberWindowSize(width, height);
  PlatformWindow* form = gl_.Form;
  windowPlaced_ = false;  // a size chosen in the options is centred
  if (mode_ != TScreenMode::Window || form == nullptr) return;
  form->SetClientSize(windowWidth_, windowHeight_);
  form->CentreOnScreen();
}

void GLDisplay::RememberWindowSize(int32_t width, int32_t height, bool report) {
  // The size is cut to the usable desktop before it is stored, whenever a form exists.
  LimitToScreen(gl_.Form, width, height, report);
  windowWidth_ = width;
  windowHeight_ = height;
}

bool GLDisplay::LimitToScreen(const PlatformWindow* form, int32_t& width, int32_t& height, bool report) {
  if (form == nullptr) return false;
  int32_t maxWidth = 0;
  int32_t maxHeight = 0;
  form->UsableDesktopSize(maxWidth, maxHeight);
  const int32_t askedWidth = width;
  const int32_t askedHeight = height;
  // A maximum of 0 on a side means no limit there; nothing is logged when no cut was needed.
  if (!FitWindowSize(width, height, maxWidth, maxHeight)) return false;
  if (report) {
    Log("Window size " + SizeText(askedWidth, askedHeight) + " does not fit on the screen; using " +
        SizeText(width, height));
  }
  return true;
}

void GLDisplay::SetVSync(bool on) {
  if (vsync_ != nullptr) {
    vsync_->SetVSync(on);
  } else {
    platform::SetSwapInterval(on ? 1 : 0);
  }
}

// With no GLVSync attached this reports true, since SetVSync then falls back to the platform swap
// interval.
bool GLDisplay::VSyncAvailable() const { return vsync_ == nullptr || vsync_->Supported; }

TDisplayState GLDisplay::State() const {
  TDisplayState state;
  state.Mode = mode_;
  state.WindowWidth = windowWidth_;
  state.WindowHeight = windowHeight_;
  state.DrawableWidth = std::max(drawableWidth_, 0);
  state.DrawableHeight = std::max(drawableHeight_, 0);
  state.Picture = picture_;
  state.VSyncSupported = vsync_ != nullptr && vsync_->Supported;
  state.VSync = state.VSyncSupported && vsync_->VSyncOn;
  state.MaxFPS = maxFPS_;
  const int32_t rate = platform::DisplayRefreshRate(gl_.Window);
  state.RefreshRate = rate > 0 ? rate : kUnknownRefreshRate;
  state.FramePeriod = FramePeriod();
  return state;
}

// The cases apply in order. A positive cap wins (60 gives about 0.0167 s). kFrameCapNone gives 0.
// Otherwise, with vertical sync on, the swap does the pacing, so the result is 0. Otherwise it is
// one refresh period, 1/60 when the rate is unknown.
double GLDisplay::FramePeriod() const {
  if (maxFPS_ > 0) return 1.0 / maxFPS_;
  if (maxFPS_ == kFrameCapNone) return 0.0;
  if (vsync_ != nullptr && vsync_->Supported && vsync_->VSyncOn) return 0.0;
  const int32_t rate = platform::DisplayRefreshRate(gl_.Window);
  return 1.0 / (rate > 0 ? rate : kUnknownRefreshRate);
}

// limit_ starts at -1, so the driver is queried only once. A driver reporting 0 leaves the limit
// at 0, which FitPicture treats as no limit.
int32_t GLDisplay::PictureLimit() {
  if (limit_ >= 0) return limit_;
  GLint textureSize = 0;
  GLint viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureSize);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  // The frame copies need a texture as large as the picture.
  limit_ = std::max(0, std::min({static_cast<int32_t>(textureSize), static_cast<int32_t>(viewport[0]),
                                 static_cast<int32_t>(viewport[1])}));
  return limit_;
}

bool GLDisplay::UpdatePicture(bool force) {
  SDL_Window* window = gl_.GetCurrentDC();
  if (window == nullptr) return false;
  int32_t width = 0;
  int32_t height = 0;
  platform::DrawableSize(window, width, height);
  // drawableWidth_ starts at -1, so the first unforced call always proceeds.
  if (!force && width == drawableWidth_ && height == drawableHeight_) return false;
  drawableWidth_ = width;
  drawableHeight_ = height;
  // Making the context current again has the driver take the drawable's new size now, so that the
  // first frame after a resize is not drawn into buffers of the old size.
  if (!force && gl_.CurrentContext >= 0) {
    const RenderingContext& context = gl_.Context(gl_.CurrentContext);
    platform::MakeGLContextCurrent(context.DC, nullptr);
    platform::MakeGLContextCurrent(context.DC, context.RC);
  }
  const int32_t limit = PictureLimit();
  picture_ = FitPicture(width, height, limit);
  // limitReported_ makes this line appear at most once per GLDisplay.
  if (limit > 0 && (width > limit || height > limit) && !limitReported_) {
    limitReported_ = true;
    Log("KEX GL: The picture is limited to " + SizeText(limit, limit) + " pixels by the GL driver");
  }
  gl_.SetViewport(picture_.Left, picture_.Top, picture_.Width, picture_.Height);
  // The bars around the picture are never drawn into; they start black.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  return true;
}
