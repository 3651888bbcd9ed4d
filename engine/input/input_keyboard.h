#pragma once
// The keyboard: 256 key states indexed by DirectInput scan codes, read once per poll.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/kex_object.h"

namespace platform {
class TDirectInput;
class TDIKeyboard;
}

class KIKeyboard : public KEXObject {
 public:
  explicit KIKeyboard(KEXObject* parent);
  ~KIKeyboard() override;

  void StartUp(platform::TDirectInput& input);
  void Poll();
  // Codes 256 ... 999 pass the range check of the manager but address no key: never down.
  bool IsKeyDown(int32_t code) const;
  // A key that went down since the previous poll (the lowest code when several did), or -1.
  int32_t NewlyPressedKey() const;
  // What a player calls the key of a DirectInput scan code ("W", "Up", "Keypad 8"); codes of other
  // devices and unnamed keys get a description ("Mouse button 1", "Key 84"), -1 "none".
  static std::string KeyName(int32_t code);

  bool Enabled = false;

 private:
  std::unique_ptr<platform::TDIKeyboard> device_;
  std::array<uint8_t, 256> previous_{};
};
