// The engine's own sine, cosine and arc cosine against the C library: as close as double arithmetic
// allows, and, rounded to float as the match uses them, the same float nearly always (a double
// result that lies on a float's rounding edge may round the other way).
#include "engine/math/math_portable.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "engine/math/kex_math.h"

namespace {

constexpr double kDegToRad = KEXMath::kDegToRad;

// Distance in units of the last place between two doubles of the same sign.
int64_t UlpsApart(double a, double b) {
  if (a == b) return 0;
  if ((a < 0) != (b < 0)) return std::numeric_limits<int64_t>::max();
  const int64_t ia = std::bit_cast<int64_t>(std::fabs(a)), ib = std::bit_cast<int64_t>(std::fabs(b));
  return ia > ib ? ia - ib : ib - ia;
}

// The C library is handed the angle in radians, rounded to a double, while ours reduces the angle in
// degrees exactly: the two differ by up to that rounding (half a unit in the last place of the
// radians) plus a unit or so of the result.
void ExpectClose(double ours, double reference, const char* what, double degrees) {
  const double radians = std::fabs(degrees * kDegToRad);
  EXPECT_NEAR(ours, reference, 0x1p-52 * (radians + 1.0)) << what << " at " << degrees;
}

TEST(PortableMath, SineAndCosineOfDegreesFollowTheCLibrary) {
  std::mt19937 random(17);
  std::uniform_real_distribution<float> angle(-1080.0f, 1080.0f);
  int floatsDiffering = 0, samples = 0;
  auto check = [&](float degrees) {
    const double radians = static_cast<double>(degrees) * kDegToRad;
    ExpectClose(kmath::SinDegrees(degrees), std::sin(radians), "sin", degrees);
    ExpectClose(kmath::CosDegrees(degrees), std::cos(radians), "cos", degrees);
    floatsDiffering += KEXMath::SinDeg(degrees) != static_cast<float>(std::sin(radians));
    floatsDiffering += KEXMath::CosDeg(degrees) != static_cast<float>(std::cos(radians));
    samples += 2;
  };
  for (int i = 0; i < 200000; ++i) check(angle(random));
  // Whole degrees, quarter turns and the edges of the reduction.
  for (float degrees = -720.0f; degrees <= 720.0f; degrees += 0.5f) check(degrees);
  for (float degrees : {45.0f, 44.99999f, 45.00001f, 135.0f, -45.0f, 1e-30f, -1e-30f, 0.0f, -0.0f}) check(degrees);
  EXPECT_LT(floatsDiffering, samples / 10000) << floatsDiffering << " of " << samples;
}

TEST(PortableMath, ExactValuesAndLargeOrNonFiniteAngles) {
  EXPECT_EQ(kmath::SinDegrees(0.0), 0.0);
  EXPECT_EQ(kmath::CosDegrees(0.0), 1.0);
  EXPECT_EQ(kmath::SinDegrees(90.0), 1.0);
  EXPECT_EQ(kmath::CosDegrees(180.0), -1.0);
  EXPECT_EQ(kmath::SinDegrees(-270.0), 1.0);
  EXPECT_EQ(kmath::SinDegrees(180.0), 0.0) << "reduced exactly in degrees, so no rounding of pi is left";
  // Exact in degrees, so within a unit in the last place of the true value.
  EXPECT_LE(UlpsApart(kmath::SinDegrees(30.0), 0.5), 1);
  EXPECT_LE(UlpsApart(kmath::CosDegrees(-60.0), 0.5), 1);
  EXPECT_LE(UlpsApart(kmath::SinDegrees(45.0), std::sqrt(0.5)), 1);
  EXPECT_LE(UlpsApart(kmath::CosDegrees(405.0), std::sqrt(0.5)), 1);
  // A huge angle is as exact as its reduction by whole turns: 1e15 degrees is 280 degrees more than
  // a whole number of turns.
  EXPECT_LE(UlpsApart(kmath::SinDegrees(1e15), std::sin(280.0 * kDegToRad)), 2);
  EXPECT_TRUE(std::isnan(kmath::SinDegrees(std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isnan(kmath::CosDegrees(std::numeric_limits<double>::quiet_NaN())));
  // The engine's float functions keep their rule for angles too large to reduce in radians.
  EXPECT_EQ(KEXMath::SinDeg(std::numeric_limits<float>::infinity()), 0.0f);
  EXPECT_EQ(KEXMath::CosDeg(3e38f), 0.0f);
}

TEST(PortableMath, ArcCosineFollowsTheCLibrary) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> x(-1.0, 1.0);
  int floatsDiffering = 0, samples = 0;
  auto check = [&](double v) {
    EXPECT_LE(UlpsApart(kmath::Acos(v), std::acos(v)), 2) << v;
    const float f = static_cast<float>(v);
    const float ours = static_cast<float>(kmath::Acos(f));
    floatsDiffering += ours != static_cast<float>(std::acos(static_cast<double>(f)));
    // glibc's float arc cosine itself is a unit off in some 8 % of cases (the Windows runtime's is
    // not): the very difference between the builds that the engine's own function removes.
    EXPECT_LE(std::fabs(ours - std::acos(f)), std::fabs(std::nextafter(ours, 4.0f) - ours)) << v;
    ++samples;
  };
  for (int i = 0; i < 200000; ++i) check(x(random));
  for (double v : {0.0, -0.0, 0.5, -0.5, 0.49999999999, 0.50000000001, 1e-20, 1.0, -1.0, 1.0 - 1e-16,
                   -1.0 + 1e-16, 0.99, -0.99}) {
    check(v);
  }
  EXPECT_LT(floatsDiffering, samples / 10000) << floatsDiffering << " of " << samples;
  EXPECT_EQ(kmath::Acos(1.0), 0.0);
  EXPECT_EQ(kmath::Acos(-1.0), std::acos(-1.0));
  EXPECT_TRUE(std::isnan(kmath::Acos(1.0000001)));
  EXPECT_TRUE(std::isnan(kmath::Acos(-2.0)));
  EXPECT_TRUE(std::isnan(kmath::Acos(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
