#pragma once
// Constants of the application.

namespace ka {
inline constexpr const char* kApplicationName = "Karom";
// The build's version (KAROM_VERSION, four parts), as the game gives it in the online handshake.
inline constexpr const char* kApplicationVersion = KAROM_VERSION;
// The settings file: Root + kSettingsName + ".ini".
inline constexpr const char* kSettingsName = "karom";
}  // namespace ka
