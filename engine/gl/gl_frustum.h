#pragma once
// The six clip planes of the current view volume, taken from the GL matrices.
#include <array>

#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"

class GLFrustum : public KEXObject {
 public:
  enum Plane { Right, Left, Bottom, Top, Far, Near };

  explicit GLFrustum(KEXObject* parent);

  void StartUp();
  // Recomputes the planes from the current projection and modelview matrices.
  void Update();
  // Recomputes the planes from the two matrices given (column-major, as GL stores them).
  void UpdateFrom(const float* projection, const float* modelview);

  bool ContainsPoint(const vec3& p) const;
  bool ContainsSphere(const vec3& centre, float radius) const;
  // True when the axis-aligned box between the two corners is at least partly inside.
  bool ContainsBox(const vec3& min, const vec3& max) const;

  std::array<std::array<float, 4>, 6> Planes{};
  bool Enabled = true;

 private:
  float Distance(int plane, const vec3& p) const;
};
