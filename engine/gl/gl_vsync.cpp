/*
 * Switches vertical sync through the platform swap interval once the swap-control extension is
 * found. StartUp probes, then forces sync on, and StartUpWith then applies the caller's choice, so
 * the interval is set twice. Without the extension an error is reported and SetVSync does nothing.
 */
#include "engine/gl/gl_vsync.h"

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/gl/gl_main.h"
#include "platform/platform_gl.h"

namespace {

void Log(const std::string& line) { KEXEngine::Current()->Console->AddLine(line); }

}  // namespace

GLVSync::GLVSync(KEXObject* parent) : KEXObject(parent, "KEX GL VSync") {}

void GLVSync::Probe() {
  if (!ExtensionSupported("WGL_EXT_swap_control")) {
    KEXEngine::Current()->ReportError("KEX_GL", "VSync not supported!");
    Supported = false;
    return;
  }
  Supported = true;
  Log("KEX GL: Extension \"WGL_EXT_swap_control\" initialized!");
  const int32_t interval = platform::GetSwapInterval();
  // Any positive interval counts as on, for example 2.
  VSyncOn = interval > 0;
  Log(VSyncOn ? "KEX GL: VSync is enabled by default" : "KEX GL: VSync is disabled by default");
}

void GLVSync::SetVSync(bool on) {
  if (!Supported) return;
  VSyncOn = on;
  platform::SetSwapInterval(on ? 1 : 0);
}

void GLVSync::StartUp() {
  Probe();
  SetVSync(true);
  Log("KEX GL: VSync initialized!");
}

void GLVSync::StartUpWith(bool on) {
  StartUp();
  SetVSync(on);
}
