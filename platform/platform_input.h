#pragma once
// Keyboard, mouse and joystick devices in the shape of DirectInput: scan-code indexed key states,
// relative mouse movement with wheel and four buttons, joysticks with axes in 0 ... 65535 and 32 buttons.
// Events reach the devices through an event watch, so every pass sees the state at its poll.
// A joystick that SDL's game-controller layer knows (its mapping database, plus mapping files added
// at start-up) is also read as a pad: standard named buttons and sticks, and rumble.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _SDL_Joystick;
struct _SDL_GameController;
struct SDL_Window;
union SDL_Event;

namespace platform {

inline constexpr int kKeyCount = 256;
inline constexpr int kMaxJoysticks = 4;
inline constexpr int kJoystickButtons = 32;
inline constexpr int32_t kAxisCentre = 32767;

// The DirectInput scan code of an SDL scancode, or 0 when the key has none.
uint8_t ScanCodeFromSDL(int sdlScancode);
// The SDL scancode that produces a DirectInput scan code, or 0 (unknown) when there is none.
int SDLScancodeFromScanCode(uint8_t scanCode);
// The screen position of a window's client area; 0, 0 without a window.
void WindowClientOrigin(SDL_Window* window, int32_t& x, int32_t& y);

struct TDIMouseState {
  int32_t X = 0, Y = 0, Z = 0;
  uint8_t Buttons[4] = {0, 0, 0, 0};
};

struct TDIJoyState {
  int32_t X = kAxisCentre, Y = kAxisCentre, Z = kAxisCentre;
  int32_t RotationX = kAxisCentre, RotationY = kAxisCentre, RotationZ = kAxisCentre;
  int32_t Sliders[2] = {kAxisCentre, kAxisCentre};
  uint32_t POV[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  uint8_t Buttons[kJoystickButtons] = {};
};
static_assert(sizeof(TDIMouseState) == 16, "mouse state is 16 bytes");
static_assert(sizeof(TDIJoyState) == 80, "joystick state is 80 bytes");

// The named controls of a pad, in the standard layout: A is the south face button, B the east one.
enum TPadButton : int32_t {
  kPadA, kPadB, kPadX, kPadY, kPadBack, kPadGuide, kPadStart, kPadLeftStick, kPadRightStick,
  kPadLeftShoulder, kPadRightShoulder, kPadDPadUp, kPadDPadDown, kPadDPadLeft, kPadDPadRight,
  kPadButtonCount
};

struct TPadState {
  bool Buttons[kPadButtonCount] = {};
};

class TDirectInput;

// One joystick slot. The slot object lives as long as the input object; a device comes and goes.
class TDIJoy {
 public:
  bool Attached() const { return joystick_ != nullptr; }
  // A joystick with a game-controller mapping: Pad holds its named buttons, and X and Y of State
  // are its left stick, wherever the device reports that stick.
  bool IsPad() const { return controller_ != nullptr; }
  int32_t InstanceID() const { return instanceID_; }
  const std::string& ProductName() const { return productName_; }
  // Reads the device into State (and Pad); a slot without a device keeps a centred state.
  void ReadState();
  // Rumbles the device at low- and high-frequency strengths 0 ... 1 for the given time;
  // false when the device cannot rumble.
  bool Rumble(float low, float high, uint32_t milliseconds);
  TDIJoyState State;
  TPadState Pad;

 private:
  friend class TDirectInput;
  void Open(int deviceIndex);
  void Close();
  void ReadPad();
  _SDL_Joystick* joystick_ = nullptr;
  _SDL_GameController* controller_ = nullptr;
  int32_t instanceID_ = -1;
  std::string productName_;
};

class TDIKeyboard {
 public:
  explicit TDIKeyboard(TDirectInput& input) : input_(input) {}
  // The keys held now, plus every key that went down since the previous read: a tap that falls
  // between two reads shows as down in one read. A key held at the previous read and released
  // since shows as up, and a press that followed that release waits for the next read.
  void ReadState();
  std::array<uint8_t, kKeyCount> State{};

 private:
  TDirectInput& input_;
};

class TDIMouse {
 public:
  explicit TDIMouse(TDirectInput& input) : input_(input) {}
  // Movement since the previous read, and the buttons held now.
  void ReadState();
  TDIMouseState State;

 private:
  TDirectInput& input_;
};

// The device source: the event watch, the live states it fills, and the four joystick slots.
class TDirectInput {
 public:
  // Nullptr when the event system cannot be started.
  static std::unique_ptr<TDirectInput> Create();
  ~TDirectInput();
  TDirectInput(const TDirectInput&) = delete;
  TDirectInput& operator=(const TDirectInput&) = delete;

  // Adds the game-controller mappings of a file in SDL's gamecontrollerdb.txt format before the
  // joysticks are opened: the number of mappings added, or -1 when the file cannot be read.
  int32_t AddPadMappings(const std::string& path);
  // Opens the attached joysticks, at most four, in enumeration order; returns how many.
  int32_t EnumJoysticks();
  // Once per pass: updates joystick states, frees slots of unplugged devices and gives
  // newly plugged devices the next free slot. Returns the slots that received a device.
  std::vector<int32_t> Update();
  TDIJoy& JoystickSlot(int32_t slot) { return joysticks_[slot]; }

 private:
  friend class TDIKeyboard;
  friend class TDIMouse;
  TDirectInput() = default;
  static int EventWatch(void* userdata, SDL_Event* event);
  void HandleEvent(const SDL_Event& event);
  void ReadKeys(std::array<uint8_t, kKeyCount>& state);
  bool SlotHolds(int32_t instanceID) const;
  int32_t FreeSlot() const;

  bool joysticksUp_ = false;
  bool devicesChanged_ = false;
  std::array<uint8_t, kKeyCount> keys_{};
  std::array<bool, kKeyCount> swallowed_{};
  // Per key, the kKey... flags of the events since the keyboard's last read.
  std::array<uint8_t, kKeyCount> keyEvents_{};
  TDIMouseState mouse_;
  std::array<TDIJoy, kMaxJoysticks> joysticks_;
};

}  // namespace platform
