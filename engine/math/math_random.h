#pragma once
// The process-wide linear congruential random generator.
#include <cstdint>

#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"

// A linear congruential sequence: the process-wide one below, or one a simulation carries of its own
// so that what it draws depends on nothing else drawn in the process.
class KMRandomSequence {
 public:
  explicit KMRandomSequence(uint32_t seed = 0) : Seed(seed) {}

  // 0 ... n - 1.
  uint32_t Int0(uint32_t n);
  // min ... max, never max itself.
  float Float(float min, float max);
  // lo ... hi, both included; lo for an empty range.
  int32_t Int(int32_t lo, int32_t hi);
  // -1 or 1.
  int32_t Sign();

  uint32_t Seed;
};

class KMRandom : public KEXObject {
 public:
  explicit KMRandom(KEXObject* parent);  // seeds from the performance counter

  static uint32_t RandomInt0(uint32_t n);
  static float RandomFloat(float min, float max);
  static int32_t RandomInt(int32_t lo, int32_t hi);
  static int32_t RandomSign();
  static vec3 RandomBlend(const vec3& a, const vec3& b);
  // Fixes both sequences (this one and the cosmetic one below) for tests, tools and online matches.
  static void SetSeed(uint32_t seed);
  // Only this sequence; the cosmetic one goes on (a stepped match sets its own seed every step).
  static void SetSimulationSeed(uint32_t seed);
  static uint32_t Seed();
  // The process-wide sequence itself, for code that is handed a sequence to draw from.
  static KMRandomSequence& Simulation();

  // A second generator, seeded the same way, for what is only shown (particles, flickering text,
  // background sprites): drawing from it never moves the sequence above, so two machines that play
  // the same inputs from the same seed stay alike whatever each one draws on its screen.
  static float CosmeticFloat(float min, float max);
};
