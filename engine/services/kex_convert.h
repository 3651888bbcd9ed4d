#pragma once
// Conversions between text and values, and makers of small vector records.
#include <cstdint>
#include <string>

#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"

class KEXConvert : public KEXObject {
 public:
  explicit KEXConvert(KEXObject* parent);

  static std::string IntToText(int64_t value);
  static int64_t TextToInt(const std::string& text);
  static std::string FloatToText(float value);
  static double TextToFloat(const std::string& text);
  static bool TextToBool(const std::string& text);
  static bool TextEquals(const std::string& a, const std::string& b);
  static std::string NewLine();
  static vec2 MakeVec2(float x, float y) { return {x, y}; }
  static vec3 MakeVec3(float x, float y, float z) { return {x, y, z}; }
  static vec3 MakeVector(float x, float y, float z) { return {x, y, z}; }
  static vec3 CopyVec3(const vec3& v) { return v; }
  static vec4 MakeVec4(float x, float y, float z, float w) { return {x, y, z, w}; }
  static vec4 MakeVec4From3(const vec3& v, float w) { return {v.x, v.y, v.z, w}; }
  static int32_t ColorToRGB(const vec3& color);
  // The process-wide decimal separator of number texts (set to '.' by the maths object).
  static void SetDecimalSeparator(char separator);
  static char DecimalSeparator();
  void StartUp();
};
