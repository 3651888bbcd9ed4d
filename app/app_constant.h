#pragma once
// Constants of the game shared by the application layer, the game and its presentation.

#include <cstdint>

namespace ka {
inline constexpr const char* kApplicationName = "Karom";
inline constexpr const char* kApplicationVersion = "1.0.0.0";
// The settings file: Root + kSettingsName + ".ini".
inline constexpr const char* kSettingsName = "karom";
// Input groups of the four pad slots, numbered like the players' "Joypad" setting. Each mirrors the
// "Menu" group's actions "Up", "Down", "Accept", "Quit", "Pause" and "Help", and adds "Left", "Right".
inline constexpr int32_t kPadSlots = 4;
inline constexpr const char* kPadGroups[kPadSlots] = {"Pad1", "Pad2", "Pad3", "Pad4"};
}  // namespace ka
