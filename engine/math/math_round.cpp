/*
 * Converts floats to 32-bit integers by ceiling, floor or rounding away from zero, rounding in
 * double and saturating results that do not fit.
 */
#include "engine/math/math_round.h"

#include <cmath>
#include <limits>

namespace {
// Out-of-range values saturate instead of overflowing the 32-bit result.
int32_t ToInt32(double value) {
  // The comparisons below are false for NaN and would let it reach the cast, so it is caught
  // first.
  if (std::isnan(value)) return 0;
  if (value <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (value >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}
}  // namespace

KMRound::KMRound(KEXObject* parent) : KEXObject(parent, "KEX Engine Math Round") {}

int32_t KMRound::CeilInt(float x) { return ToInt32(std::ceil(static_cast<double>(x))); }

int32_t KMRound::FloorInt(float x) { return ToInt32(std::floor(static_cast<double>(x))); }

// For example, 2.1 gives 3 and -2.1 gives -3; zero, negative zero and NaN all give 0.
int32_t KMRound::RoundAway(float x) {
  if (x > 0.0f) return CeilInt(x);
  if (x < 0.0f) return FloorInt(x);
  return 0;
}
