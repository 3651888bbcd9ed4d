#pragma once
// The keyboard: 256 key states indexed by DirectInput scan codes, read once per poll.
#include <cstdint>
#include <memory>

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

  bool Enabled = false;

 private:
  std::unique_ptr<platform::TDIKeyboard> device_;
};
