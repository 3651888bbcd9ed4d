#include "platform/platform_console.h"

#include <signal.h>

namespace {
// The handler only raises this flag; the message loop asks the window to close.
volatile sig_atomic_t g_hangUp = 0;

void OnHangUp(int) { g_hangUp = 1; }
}  // namespace

namespace platform {

void AttachParentConsole() {}

void CatchEndRequests() {
  struct sigaction current {};
  // A game started with its hang-ups ignored (nohup) keeps ignoring them.
  if (sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = OnHangUp;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &action, nullptr);
}

bool TakeEndRequest() {
  if (g_hangUp == 0) return false;
  g_hangUp = 0;
  return true;
}

void EndedInOrder() {}

}  // namespace platform
