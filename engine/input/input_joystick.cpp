/*
 * Wraps one platform joystick device: Poll reads its state, and queries turn that state into axis
 * values, pad buttons, directions and rumble. While the joystick is disabled, has no device or the
 * device is detached, queries give 0 or false. Button codes take in the device's own buttons, the
 * directions taken from the axes, and pad buttons from kPadButtonBase up.
 */
#include "engine/input/input_joystick.h"

#include <cmath>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/input/input_main.h"
#include "platform/platform_input.h"

KIJoystick::KIJoystick(KEXObject* parent) : KEXObject(parent, "KEX Input Joystick") {}

void KIJoystick::StartUp(int32_t index, platform::TDIJoy* device) {
  Enabled = true;
  Index = index;
  Device = device;
  kex()->Console->AddLine("KEX Input: Joystick ID:" + std::to_string(index) + " initialized!");
}

void KIJoystick::Poll() {
  if (Enabled && Device != nullptr) Device->ReadState();
}

bool KIJoystick::HasDevice() const { return Enabled && Device != nullptr && Device->Attached(); }

float KIJoystick::MapAxis(int32_t raw, bool invert) const {
  // The raw value is centred on kAxisCentre and scaled so that an offset of kAxisCentre reaches
  // Scale + DeadZone. Values inside DeadZone become 0, and the rest move toward 0 by DeadZone.
  // Example: Scale 10, DeadZone 2 and half that offset give 6, then 4.
  float v = (Scale + DeadZone) / static_cast<float>(platform::kAxisCentre) *
            static_cast<float>(raw - platform::kAxisCentre);
  if (std::fabs(v) < DeadZone) return 0.0f;
  v = v > 0.0f ? v - DeadZone : v + DeadZone;
  if (invert) v = -v;
  if (RoundAxes) v = std::nearbyint(v);
  return v;
}

float KIJoystick::AxisX() const { return HasDevice() ? MapAxis(Device->State.X, InvertX) : 0.0f; }

float KIJoystick::AxisY() const { return HasDevice() ? MapAxis(Device->State.Y, InvertY) : 0.0f; }

bool KIJoystick::IsPad() const { return HasDevice() && Device->IsPad(); }

bool KIJoystick::IsPadButtonDown(int32_t button) const {
  return IsPad() && button >= 0 && button < platform::kPadButtonCount && Device->Pad.Buttons[button];
}

float KIJoystick::DPadY() const {
  const bool up = IsPadButtonDown(platform::kPadDPadUp), down = IsPadButtonDown(platform::kPadDPadDown);
  // Both pressed or neither gives 0; down is positive, like y > Threshold in IsButtonDown.
  return up == down ? 0.0f : (down ? 1.0f : -1.0f);
}

bool KIJoystick::Rumble(float strength, float seconds) {
  if (!HasDevice()) return false;
  // Seconds become whole milliseconds, truncated: 0.25 gives 250.
  return Device->Rumble(strength, strength, static_cast<uint32_t>(seconds * 1000.0f));
}

bool KIJoystick::IsButtonDown(int32_t code) const {
  if (!Enabled) return false;
  // Pad codes are checked before the range test, so they need not lie between 0 and kDownRight.
  const bool padButton = code >= kPadButtonBase && code < kPadButtonBase + platform::kPadButtonCount;
  if (padButton) return IsPadButtonDown(code - kPadButtonBase);
  if (code < 0 || code > kDownRight) {
    if (const KEXInput* manager = KEXInput::Current()) manager->ReportError("Undefined joystick button index!");
    return false;
  }
  if (!HasDevice()) return false;
  // A plain button is down when the high bit of its state byte is set.
  if (code < platform::kJoystickButtons) return (Device->State.Buttons[code] & 0x80) != 0;
  float x = AxisX(), y = AxisY();
  // A direction needs its axis beyond Threshold, and a diagonal needs both axes.
  bool left = x < -Threshold, right = x > Threshold, up = y < -Threshold, down = y > Threshold;
  switch (code) {
    case kLeft: return left;
    case kRight: return right;
    case kUp: return up;
    case kDown: return down;
    case kUpLeft: return up && left;
    case kUpRight: return up && right;
    case kDownLeft: return down && left;
    default: return down && right;
  }
}
