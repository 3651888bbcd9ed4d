#pragma once
// One joystick slot: x/y axes mapped to -1 ... +1 with a dead zone, 32 buttons and eight directions.
// A device with a game-controller mapping (a pad) also answers its named buttons, from code 100 on,
// and its x/y axes are the left stick.
#include <cstdint>

#include "engine/core/kex_object.h"

namespace platform {
class TDIJoy;
}

class KIJoystick : public KEXObject {
 public:
  // Codes 0 ... 31 are buttons; then the directions.
  static constexpr int32_t kLeft = 32, kRight = 33, kUp = 34, kDown = 35;
  static constexpr int32_t kUpLeft = 36, kUpRight = 37, kDownLeft = 38, kDownRight = 39;
  // Code of a pad's named button (platform::TPadButton): kPadButtonBase + button.
  static constexpr int32_t kPadButtonBase = 100;

  explicit KIJoystick(KEXObject* parent);

  void StartUp(int32_t index, platform::TDIJoy* device);
  void Poll();
  float AxisX() const;
  float AxisY() const;
  bool IsButtonDown(int32_t code) const;
  bool HasDevice() const;
  bool IsPad() const;
  bool IsPadButtonDown(int32_t button) const;
  // The D-pad's vertical direction: -1 up, +1 down, 0 neither or both.
  float DPadY() const;
  // Rumbles the device at a strength 0 ... 1 for that long; false when it cannot.
  bool Rumble(float strength, float seconds);

  void SetScale(float scale) { Scale = scale; }
  void SetDeadZone(float deadZone) { DeadZone = deadZone; }
  void SetThreshold(float threshold) { Threshold = threshold; }
  void SetInvertX(bool invert) { InvertX = invert; }
  void SetInvertY(bool invert) { InvertY = invert; }
  void SetRoundAxes(bool round) { RoundAxes = round; }

  // Maps a raw axis value (0 ... 65535, centre 32767) with this joystick's settings.
  float MapAxis(int32_t raw, bool invert) const;

  int32_t Index = -1;
  float Scale = 1.0f;
  float DeadZone = 0.25f;
  float Threshold = 0.25f;
  bool RoundAxes = false;
  bool InvertX = false;
  bool InvertY = false;
  platform::TDIJoy* Device = nullptr;
  bool Enabled = false;
};
