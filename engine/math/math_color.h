/*
 * Declares the colour object, whose static helpers treat a vec3 as red, green and blue, channel by
 * channel.
 */
#pragma once
#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"

class KMColor : public KEXObject {
 public:
  explicit KMColor(KEXObject* parent);
  /* The unweighted mean of the three channels, so (0.3, 0.6, 0.9) gives 0.6. */
  static float Grey(const vec3& c) { return (c.x + c.y + c.z) / 3.0f; }
  static vec3 ScaleColor(const vec3& c, float s) { return {c.x * s, c.y * s, c.z * s}; }
  static vec3 MulColor(const vec3& a, const vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static vec3 AddColor(const vec3& a, const vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
};
