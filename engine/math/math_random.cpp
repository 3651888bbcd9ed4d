/*
 * Implements two linear congruential generators that share one step function. One is the
 * process-wide simulation sequence, which any KMRandomSequence can also run on its own seed; the
 * other is a separate cosmetic seed that only CosmeticFloat advances. The static KMRandom calls
 * all draw from the simulation sequence. Floats are one of 100000 evenly spaced steps across the
 * range.
 */
#include "engine/math/math_random.h"

#include <cmath>

#include "platform/platform_clock.h"

namespace {
KMRandomSequence g_simulation;
uint32_t g_cosmeticSeed = 0;
constexpr uint32_t kSteps = 100000;

// Steps the seed by multiply-add modulo 2^32, then scales it into 0 ... n - 1 by keeping the high
// half of seed * n. For example, a seed of 0x80000000 with n = 10 gives 5, and n = 0 always gives
// 0.
uint32_t Next(uint32_t& seed, uint32_t n) {
  seed = seed * 134775813u + 1u;
  return static_cast<uint32_t>((static_cast<uint64_t>(seed) * n) >> 32);
}

// The step is below kSteps, so with min 0 and max 1 the value runs from 0 to 0.99999 in steps of
// 0.00001.
float FloatOf(uint32_t step, float min, float max) {
  const float value =
      static_cast<float>(min + static_cast<double>(step) * (static_cast<double>(max) - min) / kSteps);
  // Rounding to float must not reach the open end of the range.
  if (max > min && value >= max) return std::nextafter(max, min);
  return value;
}
}  // namespace

uint32_t KMRandomSequence::Int0(uint32_t n) { return Next(Seed, n); }

float KMRandomSequence::Float(float min, float max) { return FloatOf(Int0(kSteps), min, max); }

int32_t KMRandomSequence::Int(int32_t lo, int32_t hi) {
  // The count is taken in 64 bits so that hi - lo + 1 cannot overflow; lo 3 and hi 5 give a count
  // of 3 and results 3 ... 5.
  const int64_t count = static_cast<int64_t>(hi) - lo + 1;
  if (count <= 0) return lo;
  return static_cast<int32_t>(lo + static_cast<int64_t>(Int0(static_cast<uint32_t>(count))));
}

int32_t KMRandomSequence::Sign() { return Int0(2) != 0 ? -1 : 1; }

KMRandom::KMRandom(KEXObject* parent) : KEXObject(parent, "KEX Engine Math Random") {
  // Both sequences start from the same counter value, truncated to 32 bits.
  g_simulation.Seed = static_cast<uint32_t>(platform::PerformanceCounter());
  g_cosmeticSeed = g_simulation.Seed;
}

void KMRandom::SetSeed(uint32_t seed) {
  g_simulation.Seed = seed;
  g_cosmeticSeed = seed;
}

void KMRandom::SetSimulationSeed(uint32_t seed) { g_simulation.Seed = seed; }

uint32_t KMRandom::Seed() { return g_simulation.Seed; }

KMRandomSequence& KMRandom::Simulation() { return g_simulation; }

uint32_t KMRandom::RandomInt0(uint32_t n) { return g_simulation.Int0(n); }

float KMRandom::RandomFloat(float min, float max) { return g_simulation.Float(min, max); }

float KMRandom::CosmeticFloat(float min, float max) { return FloatOf(Next(g_cosmeticSeed, kSteps), min, max); }

int32_t KMRandom::RandomInt(int32_t lo, int32_t hi) { return g_simulation.Int(lo, hi); }

int32_t KMRandom::RandomSign() { return g_simulation.Sign(); }

vec3 KMRandom::RandomBlend(const vec3& a, const vec3& b) {
  // One simulation draw with t in [0, 1) picks a point from a toward b, never b itself.
  const float t = RandomFloat(0.0f, 1.0f);
  return {(1.0f - t) * a.x + t * b.x, (1.0f - t) * a.y + t * b.y, (1.0f - t) * a.z + t * b.z};
}
