/*
 * Builds the maths object with its eight sub-objects and provides static helpers for angles in
 * degrees, 2D vectors, clamping and rotation. Sine and cosine go through the degree-based kmath
 * routines, which reduce the angle themselves, and every rotation is built from them. The
 * floating-point precision mode is kept in a file-level variable. On 32-bit x86 it is also written
 * to the x87 control word. StartUp selects single precision.
 */
#include "engine/math/kex_math.h"

#include <cmath>

#if defined(__i386__)
#include <fpu_control.h>
#endif

#include "engine/core/kex_console.h"
#include "engine/math/math_collision_2D.h"
#include "engine/math/math_collision_3D.h"
#include "engine/math/math_color.h"
#include "engine/math/math_matrix.h"
#include "engine/math/math_portable.h"
#include "engine/math/math_quaternion.h"
#include "engine/math/math_random.h"
#include "engine/math/math_round.h"
#include "engine/math/math_strings.h"
#include "engine/services/kex_convert.h"

namespace {
int32_t g_floatPrecision = 2;

// Beyond this magnitude the hardware sine cannot reduce its argument; such angles give 0.
constexpr double kLargestReducibleRadians = 9223372036854775808.0;  // 2^63

// The engine's own sine and cosine rather than the C library's: the match uses them, and every
// build must compute the same bits.
float TrigDeg(double (*function)(double), float degrees) {
  const double radians = static_cast<double>(degrees) * KEXMath::kDegToRad;
  // The negated test also sends NaN and infinity to 0. The bound is in radians, so it is crossed
  // near 5.3e20 degrees.
  if (!(std::fabs(radians) < kLargestReducibleRadians)) return 0.0f;
  // The kmath functions take degrees, so the angle is passed unconverted; the radians served only
  // for the bound.
  return static_cast<float>(function(static_cast<double>(degrees)));
}
}  // namespace

KEXMath::KEXMath(KEXObject* parent) : KEXObject(parent, "KEX Engine Math") {
  Collision2D = new KMCollision2D(this);
  Collision3D = new KMCollision3D(this);
  Matrix = new KMMatrix(this);
  Quaternion = new KMQuaternion(this);
  Random = new KMRandom(this);
  Round = new KMRound(this);
  Color = new KMColor(this);
  Strings = new KMStrings(this);
  // The separator is set through KEXConvert's static call, not stored in this object.
  SetDecimalSeparator('.');
}

KEXMath::~KEXMath() {
  // The parts go in the order they were made.
  KEXObject* parts[] = {Collision2D, Collision3D, Matrix, Quaternion, Random, Round, Color, Strings};
  for (KEXObject* part : parts) delete part;
}

float KEXMath::SinDeg(float degrees) { return TrigDeg(kmath::SinDegrees, degrees); }

float KEXMath::CosDeg(float degrees) { return TrigDeg(kmath::CosDegrees, degrees); }

// The fraction keeps the sign of x, so -2.75 gives -0.75.
float KEXMath::FracPart(float x) { return x - std::trunc(x); }

void KEXMath::NormalizeAngle(float& angle) {
  if (angle >= 0.0f && angle < 360.0f) return;
  // fmod rather than repeated steps: a huge angle would never change by 360 in float.
  angle = std::fmod(angle, 360.0f);
  if (angle < 0.0f) angle += 360.0f;
  // Adding 360 to a tiny negative remainder such as -1e-8 rounds to 360 in float; this line turns
  // it back into 0.
  if (angle >= 360.0f) angle -= 360.0f;
}

void KEXMath::Clamp(float& value, float min, float max) {
  if (value < min) value = min;
  // When min is above max, the result is max: 5 with min 10 and max 0 becomes 10, then 0.
  if (value > max) value = max;
}

void KEXMath::ClampInt(int32_t& value, int32_t min, int32_t max) {
  if (value < min) value = min;
  if (value > max) value = max;
}

vec2 KEXMath::ScaleToLength(const vec2& v, float length) { return Scale2(Normalize2(v), length); }

float KEXMath::AngleDistance(float a, float b) {
  // When the angles lie more than half a turn apart, one moves by a full turn. For example, 350
  // and 10 become -10 and 10, a distance of 20.
  if (std::fabs(a - b) > 180.0f) a = a >= b ? a - 360.0f : a + 360.0f;
  return std::fabs(b - a);
}

vec3 KEXMath::ForwardVector(const vec3& angles) { return RotateVector({0.0f, 0.0f, -1.0f}, angles); }

vec2 KEXMath::Normalize2(const vec2& v) {
  // The squares are summed in double, and the root is rounded to float once.
  const float length = static_cast<float>(std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y));
  // A zero vector has no direction and is returned as it is.
  if (length == 0.0f) return v;
  return Scale2(v, 1.0f / length);
}

// Rotates about z by angles.z, then about x by angles.x, then about y by angles.y, and the order
// changes the result. With angles (0, 90, 0), ForwardVector's (0, 0, -1) becomes (-1, 0, 0).
vec3 KEXMath::RotateVector(const vec3& v, const vec3& angles) {
  vec3 r = v;
  float s = SinDeg(angles.z), c = CosDeg(angles.z);
  float x = r.x * c - r.y * s, y = r.x * s + r.y * c;
  r.x = x;
  r.y = y;
  s = SinDeg(angles.x);
  c = CosDeg(angles.x);
  y = r.y * c - r.z * s;
  float z = r.y * s + r.z * c;
  r.y = y;
  r.z = z;
  s = SinDeg(angles.y);
  c = CosDeg(angles.y);
  z = r.z * c - r.x * s;
  x = r.z * s + r.x * c;
  r.z = z;
  r.x = x;
  return r;
}

void KEXMath::SetFloatPrecision(int32_t mode) {
  // Modes outside 0 to 2 are ignored, and the stored mode is kept.
  if (mode < 0 || mode > 2) return;
  g_floatPrecision = mode;
#if defined(__i386__)
  // Only the x87 unit has a precision control; SSE float arithmetic is single precision already.
  static const fpu_control_t kPrecision[] = {_FPU_SINGLE, _FPU_DOUBLE, _FPU_EXTENDED};
  fpu_control_t control;
  _FPU_GETCW(control);
  // The mask clears both precision-control bits before the chosen setting is put in.
  control = (control & ~_FPU_EXTENDED) | kPrecision[mode];
  _FPU_SETCW(control);
#endif
}

int32_t KEXMath::FloatPrecision() { return g_floatPrecision; }

void KEXMath::SetDecimalSeparator(char separator) { KEXConvert::SetDecimalSeparator(separator); }

void KEXMath::StartUp() {
  // Single precision is selected from start-up on.
  SetFloatPrecision(0);
  KEXConsole::Log("KEX Main: Math Class initialized!");
}
