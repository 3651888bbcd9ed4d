/*
 * Turns SDL events into DirectInput-shaped device states. Create registers an event watch, so
 * HandleEvent runs as each event is pushed and updates the live key, mouse and device-change state
 * held by TDirectInput. TDIKeyboard and TDIMouse pull from that state when read: the keyboard
 * merges the per-key event flags and the mouse takes the movement gathered so far. Joysticks sit
 * in four TDIJoy slots: EnumJoysticks fills them at start, and Update, once per pass, refreshes
 * SDL's joystick state and re-matches slots after a plug event. Each slot's ReadState then copies
 * axes, hats and buttons.
 */
#include "platform/platform_input.h"

#include <SDL.h>

#include <algorithm>

namespace platform {
namespace {

// Key events between two reads of the keyboard.
constexpr uint8_t kKeyPressed = 1;
// The flags are ORed into keyEvents_ per key and cleared by each ReadKeys.
constexpr uint8_t kKeyReleased = 2;
// Recorded instead of kKeyPressed when a new press follows a release in the same interval, so
// ReadKeys can show the release first and carry the press into the next read.
constexpr uint8_t kKeyPressedAfterRelease = 4;

// Both lookups walk kScanCodes linearly; 0x2B appears twice, so the reverse lookup finds the
// backslash entry first.
struct TScanCodeEntry {
  SDL_Scancode Sdl;
  uint8_t ScanCode;
};

// Every key of a standard 105-key keyboard, the keypad and the common extra keys.
constexpr TScanCodeEntry kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04}, {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08}, {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C}, {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39}, {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_F13, 0x64}, {SDL_SCANCODE_F14, 0x65}, {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70}, {SDL_SCANCODE_INTERNATIONAL1, 0x73},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79}, {SDL_SCANCODE_INTERNATIONAL5, 0x7B},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D}, {SDL_SCANCODE_KP_EQUALS, 0x8D},
    {SDL_SCANCODE_AUDIOPREV, 0x90}, {SDL_SCANCODE_AUDIONEXT, 0x99},
    {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_MUTE, 0xA0}, {SDL_SCANCODE_CALCULATOR, 0xA1}, {SDL_SCANCODE_AUDIOPLAY, 0xA2},
    {SDL_SCANCODE_AUDIOSTOP, 0xA4}, {SDL_SCANCODE_VOLUMEDOWN, 0xAE}, {SDL_SCANCODE_VOLUMEUP, 0xB0},
    {SDL_SCANCODE_AC_HOME, 0xB2}, {SDL_SCANCODE_KP_COMMA, 0xB3},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7}, {SDL_SCANCODE_UP, 0xC8}, {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB}, {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0}, {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB}, {SDL_SCANCODE_RGUI, 0xDC}, {SDL_SCANCODE_APPLICATION, 0xDD},
    {SDL_SCANCODE_POWER, 0xDE}, {SDL_SCANCODE_SLEEP, 0xDF},
    {SDL_SCANCODE_AC_SEARCH, 0xE5}, {SDL_SCANCODE_AC_BOOKMARKS, 0xE6}, {SDL_SCANCODE_AC_REFRESH, 0xE7},
    {SDL_SCANCODE_AC_STOP, 0xE8}, {SDL_SCANCODE_AC_FORWARD, 0xE9}, {SDL_SCANCODE_AC_BACK, 0xEA},
    {SDL_SCANCODE_COMPUTER, 0xEB}, {SDL_SCANCODE_MAIL, 0xEC}, {SDL_SCANCODE_MEDIASELECT, 0xED},
    // The ISO key left of Return sits where the ANSI backslash is and sends its code.
    {SDL_SCANCODE_NONUSHASH, 0x2B},
};

// Mouse buttons in DirectInput order: left, right, middle, fourth.
int MouseButtonIndex(uint8_t sdlButton) {
  // Other buttons, such as the second extra button, give -1, and HandleEvent ignores them.
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
  }
}

// SDL axes run -32768 ... 32767; DirectInput's default range is 0 ... 65535.
int32_t RawAxis(SDL_Joystick* joystick, int axis) {
  // Axes the device lacks read as kAxisCentre. Shifting by 32768 maps SDL's -32768 to 0, 0 to
  // 32768 and 32767 to 65535.
  if (axis >= SDL_JoystickNumAxes(joystick)) return kAxisCentre;
  return static_cast<int32_t>(SDL_JoystickGetAxis(joystick, axis)) + 32768;
}

// A hat as a point-of-view value: hundredths of degrees clockwise from north, 0xFFFFFFFF centred.
uint32_t PointOfView(uint8_t hat) {
  // SDL's centred value and any combination not listed give 0xFFFFFFFF.
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFFu;
  }
}

// Our pad buttons in SDL's names, in the order of TPadButton.
constexpr SDL_GameControllerButton kPadButtons[kPadButtonCount] = {
    SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,           SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,          SDL_CONTROLLER_BUTTON_BACK,        SDL_CONTROLLER_BUTTON_GUIDE,
    SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_LEFTSTICK,   SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,  SDL_CONTROLLER_BUTTON_DPAD_LEFT,   SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
};

// Clamping keeps the product within 0 ... 65535: 0.5 gives 32767.5, truncated to 32767; 2.0 gives
// 65535 and -1.0 gives 0.
uint16_t RumbleStrength(float strength) {
  return static_cast<uint16_t>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
}

}  // namespace

// A 0 result means the key has no scan code, and HandleEvent drops the event.
uint8_t ScanCodeFromSDL(int sdlScancode) {
  for (const TScanCodeEntry& entry : kScanCodes) {
    if (entry.Sdl == sdlScancode) return entry.ScanCode;
  }
  return 0;
}

int SDLScancodeFromScanCode(uint8_t scanCode) {
  for (const TScanCodeEntry& entry : kScanCodes) {
    if (entry.ScanCode == scanCode) return entry.Sdl;
  }
  return SDL_SCANCODE_UNKNOWN;
}

void WindowClientOrigin(SDL_Window* window, int32_t& x, int32_t& y) {
  // Zeroed first so that a null window yields 0, 0.
  x = y = 0;
  if (window != nullptr) SDL_GetWindowPosition(window, &x, &y);
}

// --- joystick slots ---

void TDIJoy::Open(int deviceIndex) {
  // The controller path is tried first so a mapped device also gets Pad and controller rumble; the
  // joystick it uses is the one the controller owns.
  if (SDL_IsGameController(deviceIndex)) {
    controller_ = SDL_GameControllerOpen(deviceIndex);
    joystick_ = controller_ != nullptr ? SDL_GameControllerGetJoystick(controller_) : nullptr;
    // A controller that opened without a joystick is closed, and the device is opened again below
    // as a plain joystick.
    if (joystick_ == nullptr && controller_ != nullptr) {
      SDL_GameControllerClose(controller_);
      controller_ = nullptr;
    }
  }
  // Reached both by devices without a mapping and by a failed controller open.
  if (joystick_ == nullptr) joystick_ = SDL_JoystickOpen(deviceIndex);
  // On failure the slot stays detached, and Update or EnumJoysticks may give it to another device.
  if (joystick_ == nullptr) return;
  // The instance ID is what SlotHolds compares, so a device already in a slot is not opened twice.
  instanceID_ = SDL_JoystickInstanceID(joystick_);
  const char* name = SDL_JoystickName(joystick_);
  productName_ = name != nullptr ? name : "";
  // A new device starts from centred axes and released buttons rather than the previous device's
  // last readings.
  State = TDIJoyState();
  Pad = TPadState();
}

void TDIJoy::Close() {
  // A pad's joystick belongs to its controller and is closed with it.
  if (controller_ != nullptr) {
    SDL_GameControllerClose(controller_);
  } else if (joystick_ != nullptr) {
    SDL_JoystickClose(joystick_);
  }
  controller_ = nullptr;
  joystick_ = nullptr;
  instanceID_ = -1;
  productName_.clear();
  // An empty slot reads as centred with every button up.
  State = TDIJoyState();
  Pad = TPadState();
}

// Values are those of SDL's last joystick update, which Update performs; a detached slot keeps its
// centred state.
void TDIJoy::ReadState() {
  if (joystick_ == nullptr) return;
  // SDL axis indices map in order: 0 to X, 1 to Y, 2 to Z, 3 to 5 to the rotations, and 6 and 7 to
  // the sliders.
  int32_t* axes[] = {&State.X, &State.Y, &State.Z, &State.RotationX, &State.RotationY,
                     &State.RotationZ, &State.Sliders[0], &State.Sliders[1]};
  for (int axis = 0; axis < 8; ++axis) *axes[axis] = RawAxis(joystick_, axis);
  // Hats past the fourth are ignored, and missing ones read centred.
  int hats = std::min(SDL_JoystickNumHats(joystick_), 4);
  for (int hat = 0; hat < 4; ++hat) {
    State.POV[hat] = hat < hats ? PointOfView(SDL_JoystickGetHat(joystick_, hat)) : 0xFFFFFFFFu;
  }
  int buttons = std::min(SDL_JoystickNumButtons(joystick_), kJoystickButtons);
  for (int button = 0; button < kJoystickButtons; ++button) {
    // A pressed button reads 0x80, as in DirectInput; buttons past the device's count read 0.
    State.Buttons[button] = button < buttons && SDL_JoystickGetButton(joystick_, button) ? 0x80 : 0;
  }
  // Runs after the raw read so that the mapped left stick overwrites the raw X and Y.
  if (controller_ != nullptr) ReadPad();
}

void TDIJoy::ReadPad() {
  // The controller mapping finds the left stick whichever raw axes carry it, with the same +32768
  // shift as RawAxis.
  State.X = static_cast<int32_t>(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX)) + 32768;
  State.Y = static_cast<int32_t>(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY)) + 32768;
  for (int button = 0; button < kPadButtonCount; ++button) {
    Pad.Buttons[button] = SDL_GameControllerGetButton(controller_, kPadButtons[button]) != 0;
  }
}

// Returns false without a device. Otherwise the result is whether SDL's rumble call returned 0;
// mapped devices go through the controller call.
bool TDIJoy::Rumble(float low, float high, uint32_t milliseconds) {
  if (joystick_ == nullptr) return false;
  if (controller_ != nullptr) {
    return SDL_GameControllerRumble(controller_, RumbleStrength(low), RumbleStrength(high), milliseconds) == 0;
  }
  return SDL_JoystickRumble(joystick_, RumbleStrength(low), RumbleStrength(high), milliseconds) == 0;
}

// --- keyboard and mouse ---

void TDIKeyboard::ReadState() { input_.ReadKeys(State); }

void TDIMouse::ReadState() {
  // Motion and wheel are sums since the previous read, while the buttons are the live held state.
  State = input_.mouse_;
  // Only movement is zeroed, so the next read reports new movement only; the buttons stay as they
  // are.
  input_.mouse_.X = input_.mouse_.Y = input_.mouse_.Z = 0;
}

// --- the device source ---

std::unique_ptr<TDirectInput> TDirectInput::Create() {
  // Events are required. The game-controller subsystem is optional: when it fails, joysticksUp_
  // stays false and the joystick methods return 0 or an empty list.
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return nullptr;
  std::unique_ptr<TDirectInput> input(new TDirectInput());
  input->joysticksUp_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  // The watch holds a raw pointer to the object; the destructor removes it first.
  SDL_AddEventWatch(&TDirectInput::EventWatch, input.get());
  return input;
}

TDirectInput::~TDirectInput() {
  // Removing the watch first stops events reaching an object that is being torn down. The slots
  // are closed while the controller subsystem is still up.
  SDL_DelEventWatch(&TDirectInput::EventWatch, this);
  for (TDIJoy& joystick : joysticks_) joystick.Close();
  if (joysticksUp_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

int TDirectInput::EventWatch(void* userdata, SDL_Event* event) {
  static_cast<TDirectInput*>(userdata)->HandleEvent(*event);
  return 1;
}

void TDirectInput::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Keys outside kScanCodes are ignored.
      uint8_t code = ScanCodeFromSDL(event.key.keysym.scancode);
      if (code == 0) break;
      const bool down = event.type == SDL_KEYDOWN;
      // Alt+Enter belongs to the window (full screen): that Return stays up until it is released.
      const bool enter = event.key.keysym.scancode == SDL_SCANCODE_RETURN ||
                         event.key.keysym.scancode == SDL_SCANCODE_KP_ENTER;
      // Return or keypad Enter pressed with either Alt is marked as swallowed. It never shows as
      // held and records no press, so ReadKeys reports it up until the release clears the mark.
      if (enter && down && (event.key.keysym.mod & KMOD_ALT) != 0) swallowed_[code] = true;
      if (!down) swallowed_[code] = false;
      // A key-down that is not swallowed counts as seen. Auto-repeat keeps keys_ at 0x80 but adds
      // no press flag.
      const bool seenDown = down && !swallowed_[code];
      keys_[code] = seenDown ? 0x80 : 0;
      if (!down) {
        keyEvents_[code] |= kKeyReleased;
      } else if (seenDown && event.key.repeat == 0) {
        // For example, tap, release, tap between two reads leaves kKeyPressed, kKeyReleased and
        // kKeyPressedAfterRelease all set.
        keyEvents_[code] |= (keyEvents_[code] & kKeyReleased) != 0 ? kKeyPressedAfterRelease : kKeyPressed;
      }
      break;
    }
    case SDL_MOUSEMOTION:
      // Relative motion accumulates until TDIMouse::ReadState takes and zeroes it.
      mouse_.X += event.motion.xrel;
      mouse_.Y += event.motion.yrel;
      break;
    case SDL_MOUSEWHEEL:
      // One notch of the wheel is 120 units of z movement.
      mouse_.Z += (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y) * 120;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int index = MouseButtonIndex(event.button.button);
      // Buttons are live, not latched: a click that starts and ends between two reads is not seen.
      if (index >= 0) mouse_.Buttons[index] = event.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0;
      break;
    }
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
      // Only a flag is set here; closing and opening slots is left to Update.
      devicesChanged_ = true;
      break;
    default:
      break;
  }
}

// Uses the previous read's state. If a key was held then and has been released since, it shows as
// up, and a later press is carried over as kKeyPressed. Otherwise any press since the last read
// shows 0x80, else the live keys_ value. For the tap, release, tap above on a key up at the last
// read, the result is 0x80. On a key held at the last read, the result is 0, then 0x80 on the next
// read.
void TDirectInput::ReadKeys(std::array<uint8_t, kKeyCount>& state) {
  for (int code = 0; code < kKeyCount; ++code) {
    uint8_t events = keyEvents_[code];
    keyEvents_[code] = 0;
    if (state[code] != 0 && (events & kKeyReleased) != 0) {
      state[code] = 0;
      if ((events & kKeyPressedAfterRelease) != 0) keyEvents_[code] = kKeyPressed;
    } else {
      bool pressed = (events & (kKeyPressed | kKeyPressedAfterRelease)) != 0;
      state[code] = pressed ? 0x80 : keys_[code];
    }
  }
}

// Detached slots hold -1, which no device's instance ID matches.
bool TDirectInput::SlotHolds(int32_t instanceID) const {
  return std::any_of(joysticks_.begin(), joysticks_.end(),
                     [instanceID](const TDIJoy& joy) { return joy.InstanceID() == instanceID; });
}

// The lowest detached slot, or -1 when all four hold devices.
int32_t TDirectInput::FreeSlot() const {
  for (int32_t slot = 0; slot < kMaxJoysticks; ++slot) {
    if (!joysticks_[slot].Attached()) return slot;
  }
  return -1;
}

// Returns 0 without the controller subsystem, else SDL's count of added mappings or -1.
int32_t TDirectInput::AddPadMappings(const std::string& path) {
  if (!joysticksUp_) return 0;
  return SDL_GameControllerAddMappingsFromFile(path.c_str());
}

int32_t TDirectInput::EnumJoysticks() {
  if (!joysticksUp_) return 0;
  int32_t found = 0;
  int count = SDL_NumJoysticks();
  // Stops after four newly opened devices; devices already in a slot are skipped, so a repeated
  // call does not reopen them.
  for (int device = 0; device < count && found < kMaxJoysticks; ++device) {
    if (SlotHolds(SDL_JoystickGetDeviceInstanceID(device))) continue;
    TDIJoy& joystick = joysticks_[FreeSlot()];
    joystick.Open(device);
    // A failed open leaves the slot free, and the next device tries the same slot.
    if (joystick.Attached()) ++found;
  }
  // The scan just done covers any device events received so far, so Update does not rescan for
  // them.
  devicesChanged_ = false;
  return found;
}

std::vector<int32_t> TDirectInput::Update() {
  std::vector<int32_t> plugged;
  if (!joysticksUp_) return plugged;
  // Refreshes the joystick state that TDIJoy::ReadState copies.
  SDL_JoystickUpdate();
  // Slots are re-matched only after a device was added or removed.
  if (!devicesChanged_) return plugged;
  devicesChanged_ = false;
  for (TDIJoy& joystick : joysticks_) {
    // Unplugged devices are closed before new ones are opened, so a freed slot can take a new
    // device in the same pass.
    if (joystick.Attached() && !SDL_JoystickGetAttached(joystick.joystick_)) joystick.Close();
  }
  int count = SDL_NumJoysticks();
  for (int device = 0; device < count; ++device) {
    int32_t slot = FreeSlot();
    // With every slot full, the remaining devices are left unopened.
    if (slot < 0) break;
    if (SlotHolds(SDL_JoystickGetDeviceInstanceID(device))) continue;
    joysticks_[slot].Open(device);
    // Only slots whose open succeeded are reported.
    if (joysticks_[slot].Attached()) plugged.push_back(slot);
  }
  return plugged;
}

}  // namespace platform
