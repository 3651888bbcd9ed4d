#include "platform/platform_console.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

namespace {
std::atomic<bool> g_endRequested{false};
HANDLE g_ended = nullptr;  // set once the game has shut down in order

// Windows' console events arrive on a thread of their own.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      g_endRequested = true;
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // Windows ends the process as soon as this returns, or once its own time limit (some 5 seconds)
      // has passed: wait for the game's orderly end.
      g_endRequested = true;
      if (g_ended != nullptr) WaitForSingleObject(g_ended, INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

bool Redirected(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}
}  // namespace

namespace platform {

void AttachParentConsole() {
  const bool outRedirected = Redirected(STD_OUTPUT_HANDLE), errRedirected = Redirected(STD_ERROR_HANDLE);
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!outRedirected) std::freopen("CONOUT$", "w", stdout);
  if (!errRedirected) std::freopen("CONOUT$", "w", stderr);
}

void CatchEndRequests() {
  if (g_ended == nullptr) g_ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool TakeEndRequest() { return g_endRequested.exchange(false); }

void EndedInOrder() {
  if (g_ended != nullptr) SetEvent(g_ended);
}

}  // namespace platform
