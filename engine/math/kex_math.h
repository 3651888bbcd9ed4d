/*
 * Declares the maths object: static helpers for angles in degrees, 2D and 3D vectors, clamping and
 * trigonometry, and pointers to eight sub-objects that the object creates and deletes itself.
 */
#pragma once
// The maths object: angles, vectors, clamps and trigonometry, and its eight sub-objects.
#include <cstdint>

#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"

class KMCollision2D;
class KMCollision3D;
class KMMatrix;
class KMQuaternion;
class KMRandom;
class KMRound;
class KMColor;
class KMStrings;

class KEXMath : public KEXObject {
 public:
  explicit KEXMath(KEXObject* parent);
  ~KEXMath() override;

  // Angles are in degrees. The result is 0 when the angle is too large to reduce or is not finite.
  static float SinDeg(float degrees);
  static float CosDeg(float degrees);
  static float FracPart(float x);
  // Brings any finite angle into [0, 360).
  static void NormalizeAngle(float& angle);
  static void Clamp(float& value, float min, float max);
  static void ClampInt(int32_t& value, int32_t min, int32_t max);
  static vec2 ScaleToLength(const vec2& v, float length);
  static float AngleDistance(float a, float b);
  static vec3 ForwardVector(const vec3& angles);
  static vec2 Scale2(const vec2& v, float s) { return {v.x * s, v.y * s}; }
  static vec2 Add2(const vec2& a, const vec2& b) { return {a.x + b.x, a.y + b.y}; }
  static vec2 Sub2(const vec2& a, const vec2& b) { return {a.x - b.x, a.y - b.y}; }
  // Diff2 is Sub2 with its arguments swapped, giving the vector from a to b.
  static vec2 Diff2(const vec2& a, const vec2& b) { return {b.x - a.x, b.y - a.y}; }
  static vec2 Normalize2(const vec2& v);
  static vec3 RotateVector(const vec3& v, const vec3& angles);
  static void SetFloatPrecision(int32_t mode);
  static int32_t FloatPrecision();  // 0 single, 1 double, 2 extended
  static void SetDecimalSeparator(char separator);
  void StartUp();

  // kDegToRad is pi / 180 and kRadToDeg is its inverse, both in double.
  static constexpr double kDegToRad = 0.017453292519943295769;
  static constexpr double kRadToDeg = 57.295779513082320877;

  // The constructor makes these sub-objects and the destructor deletes them, each in this order.
  KMCollision2D* Collision2D = nullptr;
  KMCollision3D* Collision3D = nullptr;
  KMMatrix* Matrix = nullptr;
  KMQuaternion* Quaternion = nullptr;
  KMRandom* Random = nullptr;
  KMRound* Round = nullptr;
  KMColor* Color = nullptr;
  KMStrings* Strings = nullptr;
};
