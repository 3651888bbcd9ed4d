/*
 * Declares ceiling, floor and away-from-zero rounding of floats to integers.
 */
#pragma once
#include <cstdint>

#include "engine/core/kex_object.h"

class KMRound : public KEXObject {
 public:
  explicit KMRound(KEXObject* parent);
  static int32_t CeilInt(float x);
  static int32_t FloorInt(float x);
  static int32_t RoundAway(float x);
};
