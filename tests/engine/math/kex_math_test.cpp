/*
 * Checks the KEXMath object and its static helpers through expected values. Building KEXMath
 * creates its eight named parts in a fixed order, and the 3D collision part owns a response part
 * of its own. The helpers are exercised with worked cases: angles wrapped into 0 to 360, shortest
 * angular distances, clamping where the upper bound wins when the bounds cross, sign-keeping
 * fractional parts, 2D vectors, degree trigonometry that gives 0 for huge angles, the Z, X, Y
 * rotation order and the float precision setting.
 */
#include "engine/math/kex_math.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/math/math_collision_3D.h"

namespace {

using ::testing::ElementsAre;

TEST(Math, OwnsItsPartsInOrder) {
  KEXMath math(nullptr);
  std::vector<std::string> names;
  for (const KEXObject* part : math.Children()) names.push_back(part->GetName());
  EXPECT_THAT(names, ElementsAre("KEX Engine Math Collision 2D", "KEX Engine Math Collision 3D",
                                 "KEX Engine Math Matrix", "KEX Engine Math Quaternion", "KEX Engine Math Random",
                                 "KEX Engine Math Round", "KEX Engine Math Color", "KEX Engine Math Strings"));
  ASSERT_NE(math.Collision3D->Response, nullptr);
  EXPECT_EQ(math.Collision3D->Response->GetName(), "Math Collision 3D Response");
  EXPECT_EQ(math.Collision3D->Response->GetParent(), math.Collision3D);
}

// 1000 wraps to 1000 - 720 = 280, and -1e-6 must end at 0 rather than 360, since the result has to
// stay below 360.
TEST(Math, NormalizeAngle) {
  struct Case {
    float in, out;
  };
  for (const Case& c : {Case{-30, 330}, Case{720, 0}, Case{360, 0}, Case{0, 0}, Case{359.5f, 359.5f},
                        Case{-720, 0}, Case{1000, 280}, Case{-1e-6f, 0}}) {
    float angle = c.in;
    KEXMath::NormalizeAngle(angle);
    EXPECT_NEAR(angle, c.out, 1e-3f) << c.in;
    EXPECT_TRUE(angle >= 0.0f && angle < 360.0f) << c.in;
  }
  float huge = 1e30f;  // stepping by 360 would never end here
  KEXMath::NormalizeAngle(huge);
  EXPECT_TRUE(huge >= 0.0f && huge < 360.0f);
}

// The shorter way round: 350 and 10 are 20 apart in either order, 270 and 0 are 90.
TEST(Math, AngleDistance) {
  struct Case {
    float a, b, distance;
  };
  for (const Case& c : {Case{350, 10, 20}, Case{10, 350, 20}, Case{0, 180, 180}, Case{90, 45, 45}, Case{0, 0, 0},
                        Case{270, 0, 90}}) {
    EXPECT_FLOAT_EQ(KEXMath::AngleDistance(c.a, c.b), c.distance) << c.a << " " << c.b;
  }
}

// Clamp(5, 10, 2) gives 2: when the lower bound is above the upper, the upper wins.
TEST(Math, ClampTakesMaxWhenTheBoundsCross) {
  float value = 5;
  KEXMath::Clamp(value, 10, 2);
  EXPECT_EQ(value, 2);
  value = -1;
  KEXMath::Clamp(value, 0, 1);
  EXPECT_EQ(value, 0);
  int32_t n = 7;
  KEXMath::ClampInt(n, 10, 2);
  EXPECT_EQ(n, 2);
  n = 5;
  KEXMath::ClampInt(n, 0, 9);
  EXPECT_EQ(n, 5);
}

// The whole part is cut toward zero, so -2.5 leaves -0.5.
TEST(Math, FracPartKeepsTheSignAndDropsTheWholePart) {
  struct Case {
    float x, frac;
  };
  for (const Case& c : {Case{0.3f, 0.3f}, Case{2.5f, 0.5f}, Case{2.0f, 0.0f}, Case{3.0f, 0.0f},
                        Case{-2.5f, -0.5f}, Case{-3.0f, 0.0f}, Case{7.75f, 0.75f}}) {
    EXPECT_NEAR(KEXMath::FracPart(c.x), c.frac, 1e-6f) << c.x;
  }
}

TEST(Math, Vectors) {
  // A zero vector normalizes to zero instead of dividing by its length of 0.
  const vec2 zero = KEXMath::Normalize2({0, 0});
  EXPECT_EQ(zero.x, 0);
  EXPECT_EQ(zero.y, 0);
  const vec2 unit = KEXMath::Normalize2({3, 4});
  EXPECT_FLOAT_EQ(unit.x, 0.6f);
  EXPECT_FLOAT_EQ(unit.y, 0.8f);
  const vec2 scaled = KEXMath::ScaleToLength({0, -2}, 4);
  EXPECT_FLOAT_EQ(scaled.y, -4);
  const vec2 diff = KEXMath::Diff2({1, 1}, {4, 3});
  EXPECT_EQ(diff.x, 3);
  EXPECT_EQ(diff.y, 2);
}

TEST(Math, TrigonometryInDegrees) {
  EXPECT_NEAR(KEXMath::SinDeg(90), 1.0f, 1e-7f);
  EXPECT_NEAR(KEXMath::CosDeg(180), -1.0f, 1e-7f);
  EXPECT_NEAR(KEXMath::SinDeg(-30), -0.5f, 1e-7f);
  // Angles too large to reduce give 0.
  EXPECT_EQ(KEXMath::SinDeg(1e30f), 0.0f);
  EXPECT_EQ(KEXMath::CosDeg(-1e30f), 0.0f);
}

TEST(Math, RotationsApplyZThenXThenY) {
  struct Case {
    vec3 v, angles, expected;
  };
  const Case cases[] = {
      {{1, 0, 0}, {0, 0, 90}, {0, 1, 0}},
      {{0, 1, 0}, {90, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {0, 90, 0}, {1, 0, 0}},
      {{1, 0, 0}, {90, 0, 90}, {0, 0, 1}},  // z first turns x into y, then x turns y into z
  };
  for (const Case& c : cases) {
    const vec3 r = KEXMath::RotateVector(c.v, c.angles);
    EXPECT_NEAR(r.x, c.expected.x, 1e-6f);
    EXPECT_NEAR(r.y, c.expected.y, 1e-6f);
    EXPECT_NEAR(r.z, c.expected.z, 1e-6f);
  }
  // A yaw of 90 turns the forward vector to -x.
  const vec3 forward = KEXMath::ForwardVector({0, 90, 0});
  EXPECT_NEAR(forward.x, -1, 1e-6f);
  EXPECT_NEAR(forward.z, 0, 1e-6f);
}

TEST(Math, FloatPrecisionAcceptsOnlyKnownModes) {
  // Only 0 and 1 are accepted; setting 7 leaves the precision at 1.
  KEXMath::SetFloatPrecision(1);
  EXPECT_EQ(KEXMath::FloatPrecision(), 1);
  KEXMath::SetFloatPrecision(7);
  EXPECT_EQ(KEXMath::FloatPrecision(), 1);
  KEXMath::SetFloatPrecision(0);
  EXPECT_EQ(KEXMath::FloatPrecision(), 0);
}

}  // namespace
