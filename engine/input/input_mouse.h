#pragma once
// The mouse: four buttons and the wheel as codes 0 ... 3, 33 (forwards) and 34 (backwards).
#include <cstdint>
#include <memory>

#include "engine/core/kex_object.h"

class PlatformWindow;
namespace platform {
class TDirectInput;
class TDIMouse;
}

class KIMouse : public KEXObject {
 public:
  static constexpr int32_t kWheelForwards = 33;
  static constexpr int32_t kWheelBackwards = 34;

  explicit KIMouse(KEXObject* parent);
  ~KIMouse() override;

  void StartUp(platform::TDirectInput& input);
  void ReadWindowArea(const PlatformWindow* window);
  void Poll();
  bool IsButtonDown(int32_t code) const;
  // Codes 0 to 32 (buttons; only 0 to 3 have one behind them) and the two wheel directions.
  static bool IsKnownButton(int32_t code) { return code >= 0 && code <= kWheelBackwards; }
  // Movement since the previous poll (zero while inactive).
  int32_t MoveX() const;
  int32_t MoveY() const;
  int32_t MoveZ() const;

  int32_t ClientX = 0;
  int32_t ClientY = 0;
  int32_t ClientWidth = 0;
  int32_t ClientHeight = 0;
  bool Active = false;
  bool Enabled = false;

 private:
  std::unique_ptr<platform::TDIMouse> device_;
};
