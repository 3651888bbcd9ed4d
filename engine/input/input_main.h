#pragma once
// The input manager: named actions bound to up to two physical codes, evaluated once per pass.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/kex_object.h"

class PlatformWindow;
class KIKeyboard;
class KIMouse;
class KIJoystick;
namespace platform {
class TDirectInput;
}

// Physical code ranges: 0 ... 999 keyboard, 1000 ... 1999 mouse, 2000 ... 3999 four joysticks of 500.
namespace kx::input {
inline constexpr int32_t kNone = -1;
inline constexpr int32_t kMouseBase = 1000;
inline constexpr int32_t kJoystickBase = 2000;
inline constexpr int32_t kJoystickRange = 500;
inline constexpr int32_t kCodeLimit = 4000;
inline constexpr int32_t kJoysticks = 4;
}  // namespace kx::input

struct TInputAction {
  std::string Name;
  std::string Group;
  int32_t Bindings[2] = {kx::input::kNone, kx::input::kNone};
  bool Down = false;
  bool WasDown = false;
  bool Enabled = true;
  float RepeatTimer = 0.0f;
};

class KEXInput : public KEXObject {
 public:
  explicit KEXInput(KEXObject* parent);
  ~KEXInput() override;

  // The process-wide current input manager (set by the constructor, cleared by the destructor).
  static KEXInput* Current();

  void StartUp(PlatformWindow* mainWindow, bool useKeyboard, bool useMouse, bool useJoysticks);
  virtual void StartUpHook() {}

  int32_t AddAction(const std::string& name, const std::string& group, int32_t code);
  int32_t AddAction(const std::string& name, const std::string& group, int32_t primary, int32_t secondary);
  // As AddAction, for a code read from a setting: the report of a code no device knows names the setting.
  int32_t AddSettingAction(const std::string& name, const std::string& group, int32_t code,
                           const std::string& setting);
  // Binds the first action of that name and group to one code instead of its bindings (a key the
  // player chose); false when there is no such action or no device knows the code.
  bool Rebind(std::string_view name, std::string_view group, int32_t code);
  // The report a code gets when no device knows it (the range, or the mouse's or joystick's index);
  // empty for a code a device answers and for -1 (none).
  static std::string CodeProblem(int32_t code);
  // First entry with this name and group (any group when group is empty); -1 when none or disabled.
  int32_t FindAction(std::string_view name, std::string_view group) const;
  bool IsDown(std::string_view name) const;
  bool IsDown(std::string_view name, std::string_view group) const;
  bool WasPressed(std::string_view name, std::string_view group) const;
  // True at the press and again each time the repeat delay has run out while held.
  bool IsPressedRepeat(std::string_view name, std::string_view group) const;

  KIKeyboard* Keyboard() const { return keyboard_; }
  KIMouse* Mouse() const { return mouse_; }
  KIJoystick* Joystick(int32_t index) const;
  // True while any slot holds a joystick with a game-controller mapping.
  bool PadConnected() const;
  const std::vector<TInputAction>& Actions() const { return Actions_; }
  int32_t LastAction() const { return static_cast<int32_t>(Actions_.size()) - 1; }

  void Enable(bool enabled) { Enabled = enabled; }
  void Poll();
  void ReportError(const std::string& text) const;

  PlatformWindow* MainWindow = nullptr;
  bool KeyboardUsed = false;
  bool MouseUsed = false;
  bool JoysticksUsed = false;
  float RepeatDelay = 0.0f;
  int32_t LastJoystick = -1;
  bool Enabled = true;

 private:
  // The code, or -1 after reporting once a code no device knows; origin says where it came from.
  int32_t CheckedCode(int32_t code, const std::string& origin) const;
  bool Evaluate(const TInputAction& action) const;
  bool IsCodeDown(int32_t code) const;
  void UpdateAction(TInputAction& action, float frameTime) const;
  void StartJoystick(int32_t slot);
  // Pad mappings of an optional gamecontrollerdb.txt beside the program and in the user's settings folder.
  void AddPadMappings();

  std::vector<TInputAction> Actions_;
  KIKeyboard* keyboard_ = nullptr;
  KIMouse* mouse_ = nullptr;
  KIJoystick* joysticks_[kx::input::kJoysticks] = {};
  std::unique_ptr<platform::TDirectInput> directInput_;
};
