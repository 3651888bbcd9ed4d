/*
 * Checks the smaller math parts by expected values: KMRandom's seeded game sequence and its
 * separate cosmetic sequence, the ranges of its integer and float draws, KMRound's integer
 * rounding, KMStrings' one-based insert and delete, and KMColor's component-wise helpers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/math/math_color.h"
#include "engine/math/math_random.h"
#include "engine/math/math_round.h"
#include "engine/math/math_strings.h"

namespace {

// Each draw first steps the seed to seed x 134775813 + 1, then returns (seed x range) >> 32: seed
// 0 steps to 1, giving 100 >> 32 = 0; seed 1 steps to 134775814, and 134775814 x 1000 >> 32 is 31.
TEST(Random, FollowsTheLinearCongruentialSequence) {
  KMRandom::SetSeed(0);
  EXPECT_EQ(KMRandom::RandomInt0(100), 0u);  // seed 1: 1 * 100 >> 32
  EXPECT_EQ(KMRandom::Seed(), 1u);
  EXPECT_EQ(KMRandom::RandomInt0(1000), static_cast<uint32_t>((134775814ull * 1000) >> 32));
  EXPECT_EQ(KMRandom::Seed(), 134775814u);
  const uint32_t next = 134775814u * 134775813u + 1u;
  EXPECT_EQ(KMRandom::RandomInt0(0xFFFFFFFFu), static_cast<uint32_t>((uint64_t{next} * 0xFFFFFFFFu) >> 32));

  // The same seed gives the same draw.
  KMRandom::SetSeed(12345);
  const int32_t a = KMRandom::RandomInt(0, 1000000);
  KMRandom::SetSeed(12345);
  EXPECT_EQ(KMRandom::RandomInt(0, 1000000), a);
}

TEST(Random, TheCosmeticSequenceNeverMovesTheGamesOwn) {
  // Cosmetic draws leave the game's seed at 77, so the game's next draw matches one made right
  // after reseeding.
  KMRandom::SetSeed(77);
  const float first = KMRandom::CosmeticFloat(0.0f, 1.0f);
  for (int i = 0; i < 10; ++i) KMRandom::CosmeticFloat(0.0f, 1.0f);
  EXPECT_EQ(KMRandom::Seed(), 77u) << "drawing cosmetic numbers left the game's sequence alone";
  const int32_t game = KMRandom::RandomInt(0, 1000000);
  KMRandom::SetSeed(77);
  EXPECT_EQ(KMRandom::RandomInt(0, 1000000), game);
  // Setting only the game's seed lets the cosmetic sequence go on.
  KMRandom::SetSeed(77);
  EXPECT_EQ(KMRandom::CosmeticFloat(0.0f, 1.0f), first);
  KMRandom::SetSimulationSeed(77);
  EXPECT_NE(KMRandom::CosmeticFloat(0.0f, 1.0f), first);
  EXPECT_EQ(KMRandom::Seed(), 77u);
}

// RandomInt(0, 9) reaches all ten values including 9, while RandomFloat(0, 360) stays below 360 in
// steps of 0.0036, that is 360 / 100000.
TEST(Random, RangesAreHalfOpenForFloatsAndClosedForIntegers) {
  KMRandom::SetSeed(42);
  std::set<int32_t> seen;
  bool signs[2] = {false, false};
  for (int i = 0; i < 2000; ++i) {
    const int32_t n = KMRandom::RandomInt(0, 9);
    ASSERT_TRUE(n >= 0 && n <= 9);
    seen.insert(n);
    const float f = KMRandom::RandomFloat(0, 360);
    ASSERT_TRUE(f >= 0 && f < 360) << f;
    // Every value is a whole multiple of the smallest step.
    ASSERT_NEAR(std::fmod(static_cast<double>(f) / 0.0036 + 0.5, 1.0), 0.5, 0.05) << f;
    signs[KMRandom::RandomSign() > 0] = true;
  }
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_TRUE(signs[0] && signs[1]);
  EXPECT_EQ(KMRandom::RandomInt(5, 5), 5);
  EXPECT_EQ(KMRandom::RandomInt(5, 2), 5) << "an empty range gives its low end";
}

// Floats near 16777216 are 2 apart, so the only floats in the range are 16777216 and the top
// 16777218; a draw that would round up to the top must still come out below it.
TEST(Random, FloatsNeverReachTheTopEvenWhenRoundingWould) {
  KMRandom::SetSeed(7);
  for (int i = 0; i < 5000; ++i) ASSERT_LT(KMRandom::RandomFloat(16777216.0f, 16777218.0f), 16777218.0f);
}

// x + y staying at 1 shows one weight applied to each component; z, equal in both colours, is
// kept.
TEST(Random, BlendLiesBetweenTheTwoColours) {
  KMRandom::SetSeed(3);
  for (int i = 0; i < 100; ++i) {
    const vec3 c = KMRandom::RandomBlend({0, 1, 0.5f}, {1, 0, 0.5f});
    ASSERT_NEAR(c.x + c.y, 1.0f, 1e-6f);
    ASSERT_FLOAT_EQ(c.z, 0.5f);
  }
}

// RoundAway takes 0.2 to 1 and -2.5 to -3; 3e9 is beyond int32 and saturates at 2147483647 in all
// three.
TEST(Round, CeilFloorAndAwayFromZero) {
  struct Case {
    float x;
    int32_t ceil, floor, away;
  };
  for (const Case& c : {Case{0.2f, 1, 0, 1}, Case{-0.2f, 0, -1, -1}, Case{0, 0, 0, 0}, Case{2, 2, 2, 2},
                        Case{-2.5f, -2, -3, -3}, Case{3e9f, 2147483647, 2147483647, 2147483647}}) {
    EXPECT_EQ(KMRound::CeilInt(c.x), c.ceil) << c.x;
    EXPECT_EQ(KMRound::FloorInt(c.x), c.floor) << c.x;
    EXPECT_EQ(KMRound::RoundAway(c.x), c.away) << c.x;
  }
}

// Positions count from 1: 0 acts as 1 and a position past the end appends. DeleteRange removes
// from the first to the second position inclusive, 2 to 4 taking "bcd"; an end past the string is
// cut to it, and a start of 0 or an end before the start changes nothing.
TEST(Strings, InsertAndDeleteByOneBasedPositions) {
  EXPECT_EQ(KMStrings::InsertAt("abcd", "XY", 1), "XYabcd");
  EXPECT_EQ(KMStrings::InsertAt("abcd", "XY", 3), "abXYcd");
  EXPECT_EQ(KMStrings::InsertAt("abcd", "XY", 99), "abcdXY");
  EXPECT_EQ(KMStrings::InsertAt("abcd", "XY", 0), "XYabcd");
  EXPECT_EQ(KMStrings::DeleteRange("abcdef", 2, 4), "aef");
  EXPECT_EQ(KMStrings::DeleteRange("abcdef", 5, 99), "abcd");
  EXPECT_EQ(KMStrings::DeleteRange("abcdef", 0, 2), "abcdef");
  EXPECT_EQ(KMStrings::DeleteRange("abcdef", 4, 3), "abcdef");
}

TEST(Color, ComponentWiseOperations) {
  // Grey is the mean: (0.3 + 0.6 + 0.9) / 3 = 0.6.
  EXPECT_FLOAT_EQ(KMColor::Grey({0.3f, 0.6f, 0.9f}), 0.6f);
  const vec3 product = KMColor::MulColor({0.5f, 1, 0}, {0.5f, 0.25f, 1});
  EXPECT_FLOAT_EQ(product.x, 0.25f);
  EXPECT_FLOAT_EQ(product.y, 0.25f);
  EXPECT_FLOAT_EQ(product.z, 0);
}

}  // namespace
