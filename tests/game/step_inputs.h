#pragma once
// Test support: seeded paddle drives of both sides for matches of fixed steps; each side holds a
// drive for a while, as players do.
#include <cstdint>
#include <random>
#include <vector>

#include "game/app_game_main.h"

namespace karom_test {

inline std::vector<KAGStepInput> SeededInputs(int32_t steps, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<KAGStepInput> inputs(static_cast<size_t>(steps));
  int8_t drive[2] = {0, 0};
  for (KAGStepInput& input : inputs) {
    for (int side = 0; side < 2; ++side) {
      if (random() % 25 == 0) drive[side] = static_cast<int8_t>(static_cast<int>(random() % 255) - 127);
      input.Drive[side] = drive[side];
    }
  }
  return inputs;
}

}  // namespace karom_test
