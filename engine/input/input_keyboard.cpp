/*
 * Reads the keyboard through a platform device and keeps the previous poll's state beside the
 * current one, so a fresh press can be found by comparing the two. A key counts as down while bit
 * 0x80 of its state byte is set. StartUp must run first: until it sets Enabled, Poll, IsKeyDown
 * and NewlyPressedKey return early and never touch the device. KeyName stands apart and turns any
 * code of the input manager's ranges into text for a player.
 */
#include "engine/input/input_keyboard.h"

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/input/input_main.h"
#include "platform/platform_input.h"

KIKeyboard::KIKeyboard(KEXObject* parent) : KEXObject(parent, "KEX Input Keyboard") {}

KIKeyboard::~KIKeyboard() = default;

void KIKeyboard::StartUp(platform::TDirectInput& input) {
  device_ = std::make_unique<platform::TDIKeyboard>(input);
  Enabled = true;
  kex()->Console->AddLine("KEX Input: Keyboard initialized!");
}

namespace {
struct TKeyName {
  int32_t Code;
  const char* Name;
};
// Keys that print no letter of their own, and the punctuation, by DirectInput scan code.
constexpr TKeyName kKeyNames[] = {
    {0x01, "Escape"}, {0x0C, "-"}, {0x0D, "="}, {0x0E, "Backspace"}, {0x0F, "Tab"}, {0x1A, "["}, {0x1B, "]"},
    {0x1C, "Return"}, {0x1D, "Left Ctrl"}, {0x27, ";"}, {0x28, "'"}, {0x29, "`"}, {0x2A, "Left Shift"},
    {0x2B, "\\"}, {0x33, ","}, {0x34, "."}, {0x35, "/"}, {0x36, "Right Shift"}, {0x37, "Keypad *"},
    {0x38, "Left Alt"}, {0x39, "Space"}, {0x3A, "Caps Lock"}, {0x45, "Num Lock"}, {0x46, "Scroll Lock"},
    {0x47, "Keypad 7"}, {0x48, "Keypad 8"}, {0x49, "Keypad 9"}, {0x4A, "Keypad -"}, {0x4B, "Keypad 4"},
    {0x4C, "Keypad 5"}, {0x4D, "Keypad 6"}, {0x4E, "Keypad +"}, {0x4F, "Keypad 1"}, {0x50, "Keypad 2"},
    {0x51, "Keypad 3"}, {0x52, "Keypad 0"}, {0x53, "Keypad ."}, {0x56, "<"}, {0x57, "F11"}, {0x58, "F12"},
    {0x9C, "Keypad Enter"}, {0x9D, "Right Ctrl"}, {0xB5, "Keypad /"}, {0xB7, "Print"}, {0xB8, "Right Alt"},
    {0xC5, "Pause"}, {0xC7, "Home"}, {0xC8, "Up"}, {0xC9, "Page Up"}, {0xCB, "Left"}, {0xCD, "Right"},
    {0xCF, "End"}, {0xD0, "Down"}, {0xD1, "Page Down"}, {0xD2, "Insert"}, {0xD3, "Delete"},
    {0xDB, "Left Windows"}, {0xDC, "Right Windows"}, {0xDD, "Menu"},
};
// The letter rows of the keyboard, each starting at its first scan code.
struct TKeyRow {
  int32_t First;
  const char* Letters;
};
constexpr TKeyRow kKeyRows[] = {{0x02, "1234567890"}, {0x10, "QWERTYUIOP"}, {0x1E, "ASDFGHJKL"}, {0x2C, "ZXCVBNM"}};
}  // namespace

void KIKeyboard::Poll() {
  if (!Enabled) return;
  // The copy comes before the read, so after each poll previous_ holds the state of the poll
  // before it.
  previous_ = device_->State;
  device_->ReadState();
}

int32_t KIKeyboard::NewlyPressedKey() const {
  if (!Enabled) return -1;
  for (int32_t code = 0; code < platform::kKeyCount; ++code) {
    // Only an up-to-down change counts, so a key held over several polls is reported in the first
    // of them alone.
    if ((device_->State[code] & 0x80) != 0 && (previous_[code] & 0x80) == 0) return code;
  }
  return -1;
}

std::string KIKeyboard::KeyName(int32_t code) {
  using namespace kx::input;
  if (code < 0) return "none";
  // A joystick code splits into slot and control, so 2537 gives "Joypad 2 control 37".
  if (code >= kJoystickBase && code < kCodeLimit) {
    return "Joypad " + std::to_string((code - kJoystickBase) / kJoystickRange + 1) + " control " +
           std::to_string((code - kJoystickBase) % kJoystickRange);
  }
  if (code >= kMouseBase && code < kJoystickBase) return "Mouse button " + std::to_string(code - kMouseBase + 1);
  // Rows are tried before the table. 0x11 lies one past the start of the second row and gives "W".
  // A code past a row's last letter, such as 0x0C, falls through.
  for (const TKeyRow& row : kKeyRows) {
    const int32_t column = code - row.First;
    if (column >= 0 && column < static_cast<int32_t>(std::char_traits<char>::length(row.Letters))) {
      return std::string(1, row.Letters[column]);
    }
  }
  // Scan codes 0x3B to 0x44 are F1 to F10. F11 and F12 lie elsewhere and come from the table.
  if (code >= 0x3B && code <= 0x44) return "F" + std::to_string(code - 0x3B + 1);
  for (const TKeyName& key : kKeyNames) {
    if (key.Code == code) return key.Name;
  }
  // Keyboard codes without a name end here, including every code from 256 to 999.
  return "Key " + std::to_string(code);
}

bool KIKeyboard::IsKeyDown(int32_t code) const {
  if (!Enabled || code < 0 || code >= platform::kKeyCount) return false;
  return (device_->State[code] & 0x80) != 0;
}
