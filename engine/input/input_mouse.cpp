/*
 * Reads the mouse through a platform device once per Poll and answers buttons, wheel and movement
 * from that state. Each Poll also sets Active from the current input manager. While that manager
 * is missing or disabled, the device is still read, but movement reads zero and no button or wheel
 * reads down. StartUp must run first, since Enabled stays false until it does.
 */
#include "engine/input/input_mouse.h"

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/input/input_main.h"
#include "platform/platform_input.h"
#include "platform/platform_window.h"

KIMouse::KIMouse(KEXObject* parent) : KEXObject(parent, "KEX Input Mouse") {}

KIMouse::~KIMouse() = default;

void KIMouse::StartUp(platform::TDirectInput& input) {
  device_ = std::make_unique<platform::TDIMouse>(input);
  Enabled = true;
  kex()->Console->AddLine("KEX Input: Mouse initialized!");
}

void KIMouse::ReadWindowArea(const PlatformWindow* window) {
  if (window == nullptr) return;
  // The origin of the client area is written straight into ClientX and ClientY.
  platform::WindowClientOrigin(window->Handle(), ClientX, ClientY);
  ClientWidth = window->ClientWidth();
  ClientHeight = window->ClientHeight();
}

void KIMouse::Poll() {
  if (!Enabled) return;
  const KEXInput* manager = KEXInput::Current();
  Active = manager != nullptr && manager->Enabled;
  device_->ReadState();
}

int32_t KIMouse::MoveX() const { return Enabled && Active ? device_->State.X : 0; }
int32_t KIMouse::MoveY() const { return Enabled && Active ? device_->State.Y : 0; }
int32_t KIMouse::MoveZ() const { return Enabled && Active ? device_->State.Z : 0; }

bool KIMouse::IsButtonDown(int32_t code) const {
  if (!Enabled) return false;
  if (code >= 0 && code <= 32) {
    // Only the first four codes have a button behind them.
    return Active && code < 4 && device_->State.Buttons[code] != 0;
  }
  // The wheel counts as down only in a poll whose Z movement points its way, and never while
  // inactive.
  if (code == kWheelForwards) return MoveZ() > 0;
  if (code == kWheelBackwards) return MoveZ() < 0;
  // Codes outside 0 to 34 are reported through the manager, when one exists, at every call.
  if (const KEXInput* manager = KEXInput::Current()) manager->ReportError("Undefined mouse button index!");
  return false;
}
