#pragma once
// Constants of the game shared by the application layer, the game and its presentation.

namespace ka {
inline constexpr const char* kApplicationName = "Karom";
inline constexpr const char* kApplicationVersion = "1.0.0.0";
// The settings file: Root + kSettingsName + ".ini".
inline constexpr const char* kSettingsName = "karom";
}  // namespace ka
