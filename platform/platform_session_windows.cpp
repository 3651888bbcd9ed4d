#include "platform/platform_session.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

#include <cstdio>
#include <utility>

#include "platform/platform_gl.h"

namespace {

constexpr wchar_t kWatchProperty[] = L"Karom session end";

struct TSessionWatch {
  WNDPROC SDLProcedure;
  std::function<void()> OnEnd;
};

// Sits in front of SDL's window procedure, which lets the session end (WM_QUERYENDSESSION is
// answered TRUE by the default procedure) and ignores WM_ENDSESSION.
LRESULT CALLBACK WatchingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* watch = static_cast<TSessionWatch*>(GetPropW(window, kWatchProperty));
  const WNDPROC next = watch->SDLProcedure;
  if (message == WM_ENDSESSION && wParam != FALSE) {
    watch->OnEnd();
    // The interrupted frame must not run on what onEnd shut down; Windows would end the process
    // once this message is answered anyway.
    platform::RestoreDisplayMode();
    std::fflush(nullptr);
    ExitProcess(0);
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(next));
    RemovePropW(window, kWatchProperty);
    delete watch;
  }
  return CallWindowProcW(next, window, message, wParam, lParam);
}

}  // namespace

namespace platform {

void WatchSessionEnd(SDL_Window* window, std::function<void()> onEnd) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return;
  const HWND handle = info.info.win.window;
  auto* watch = new TSessionWatch{nullptr, std::move(onEnd)};
  if (!SetPropW(handle, kWatchProperty, watch)) {
    delete watch;
    return;
  }
  watch->SDLProcedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchingProcedure)));
  if (watch->SDLProcedure == nullptr) {
    RemovePropW(handle, kWatchProperty);
    delete watch;
  }
}

}  // namespace platform
