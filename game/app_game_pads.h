#pragma once
// The input groups of the four pad slots, numbered like the players' "Joypad" setting. Each mirrors the
// "Menu" group's actions "Up", "Down", "Accept", "Quit", "Pause", "Help", "Keep" and "Delete", and adds
// "Left", "Right".
#include <cstdint>

namespace ka {
inline constexpr int32_t kPadSlots = 4;
inline constexpr const char* kPadGroups[kPadSlots] = {"Pad1", "Pad2", "Pad3", "Pad4"};
}  // namespace ka
