#pragma once
// Engine-wide constants and the small value types shared by every layer.
// The constants live in namespace kx because kex() is the engine accessor.
#include <cstdint>

struct vec2 {
  float x = 0, y = 0;
};
struct vec3 {
  float x = 0, y = 0, z = 0;
};
struct vec4 {
  float x = 0, y = 0, z = 0, w = 0;
};

namespace kx {
inline constexpr const char* kEngineName = "KEX Engine";
inline constexpr const char* kEngineVersion = "0.0.1.0";
inline constexpr const char* kSeparator = "------------------------------------------";
inline constexpr const char* kBlank = " ";
inline constexpr int kShortStringLength = 32;
}  // namespace kx
