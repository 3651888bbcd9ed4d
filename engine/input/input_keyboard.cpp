#include "engine/input/input_keyboard.h"

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "platform/platform_input.h"

KIKeyboard::KIKeyboard(KEXObject* parent) : KEXObject(parent, "KEX Input Keyboard") {}

KIKeyboard::~KIKeyboard() = default;

void KIKeyboard::StartUp(platform::TDirectInput& input) {
  device_ = std::make_unique<platform::TDIKeyboard>(input);
  Enabled = true;
  kex()->Console->AddLine("KEX Input: Keyboard initialized!");
}

void KIKeyboard::Poll() {
  if (Enabled) device_->ReadState();
}

bool KIKeyboard::IsKeyDown(int32_t code) const {
  if (!Enabled || code < 0 || code >= platform::kKeyCount) return false;
  return (device_->State[code] & 0x80) != 0;
}
