#pragma once
// Test support: SDL's virtual joysticks as pads plugged into the machine. A pad is a virtual game
// controller in SDL's standard layout (buttons in SDL_GameControllerButton order, axes in
// SDL_GameControllerAxis order) that records the rumbles asked of it; a plain joystick has no mapping.
// The joystick subsystem must be up (the input manager's start-up does it, or the fixture below).
#include <SDL.h>

#include <cstdint>
#include <string>

namespace karom_test {

class VirtualPad {
 public:
  enum Kind { kPad, kPlainJoystick };

  explicit VirtualPad(Kind kind = kPad, uint16_t productID = 0x4B21) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = kind == kPad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    desc.vendor_id = 0x4B41;  // "KA"
    desc.product_id = productID;
    desc.name = kind == kPad ? "Karom Test Pad" : "Karom Test Joystick";
    desc.userdata = this;
    desc.Rumble = &VirtualPad::OnRumble;
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    joystick_ = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
    instance_ = joystick_ != nullptr ? SDL_JoystickInstanceID(joystick_) : -1;
  }
  ~VirtualPad() { Unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool Plugged() const { return joystick_ != nullptr; }
  void Unplug() {
    if (joystick_ == nullptr) return;
    for (int device = 0; device < SDL_NumJoysticks(); ++device) {
      if (SDL_JoystickGetDeviceInstanceID(device) == instance_) SDL_JoystickDetachVirtual(device);
    }
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
  }
  void SetButton(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
  }
  void SetAxis(SDL_GameControllerAxis axis, int16_t value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
  // A raw button or axis, for a joystick that a mapping file describes.
  void SetRawButton(int button, bool down) { SDL_JoystickSetVirtualButton(joystick_, button, down); }
  void SetRawAxis(int axis, int16_t value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
  int32_t Instance() const { return instance_; }
  std::string GUID() const {
    char text[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick_), text, sizeof text);
    return text;
  }

  int rumbles = 0;
  uint16_t lastLow = 0, lastHigh = 0;

 private:
  static int SDLCALL OnRumble(void* userdata, Uint16 low, Uint16 high) {
    auto* pad = static_cast<VirtualPad*>(userdata);
    if (low == 0 && high == 0) return 0;  // the end of a rumble
    ++pad->rumbles;
    pad->lastLow = low;
    pad->lastHigh = high;
    return 0;
  }

  SDL_Joystick* joystick_ = nullptr;
  int32_t instance_ = -1;
};

}  // namespace karom_test
