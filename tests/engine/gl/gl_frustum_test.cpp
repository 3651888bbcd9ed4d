// Plane extraction from given matrices, without GL.
#include <gtest/gtest.h>

#include <array>

#include "engine/gl/gl_frustum.h"
#include "support/engine_fixture.h"

namespace {

using Plane = std::array<float, 4>;

// Uses the engine fixture without a GL context, since plane extraction works only on the matrices
// passed in.
class Frustum : public karom_test::EngineTest {};

// The expected planes are the last matrix row plus or minus another row: Right is w minus x,
// (0,0,0,1) - (1,0,0,0) = (-1,0,0,1), Left is w plus x, Bottom w plus y, Top w minus y, Far w
// minus z and Near w plus z.
TEST_F(Frustum, IdentityMatricesGiveTheUnitCube) {
  const std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  GLFrustum frustum(nullptr);
  frustum.UpdateFrom(identity.data(), identity.data());
  EXPECT_EQ(frustum.Planes[GLFrustum::Right], (Plane{-1, 0, 0, 1}));
  EXPECT_EQ(frustum.Planes[GLFrustum::Left], (Plane{1, 0, 0, 1}));
  EXPECT_EQ(frustum.Planes[GLFrustum::Bottom], (Plane{0, 1, 0, 1}));
  EXPECT_EQ(frustum.Planes[GLFrustum::Top], (Plane{0, -1, 0, 1}));
  EXPECT_EQ(frustum.Planes[GLFrustum::Far], (Plane{0, 0, -1, 1}));
  EXPECT_EQ(frustum.Planes[GLFrustum::Near], (Plane{0, 0, 1, 1}));
}

// Every row except w is zero, so each plane is (0,0,0,2); its normal has length 0, and the test
// expects the plane kept as it is, not divided.
TEST_F(Frustum, PlaneWithZeroNormalIsLeftUnscaled) {
  std::array<float, 16> projection{};
  projection[15] = 2;
  const std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  GLFrustum frustum(nullptr);
  frustum.UpdateFrom(projection.data(), identity.data());
  for (const Plane& plane : frustum.Planes) EXPECT_EQ(plane, (Plane{0, 0, 0, 2}));
}

// With 3 times the identity, Left is (3,0,0,3); dividing by the normal's length 3 gives (1,0,0,1).
TEST_F(Frustum, PlanesAreNormalised) {
  const std::array<float, 16> scaled{3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3};
  const std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  GLFrustum frustum(nullptr);
  frustum.UpdateFrom(scaled.data(), identity.data());
  EXPECT_EQ(frustum.Planes[GLFrustum::Left], (Plane{1, 0, 0, 1}));
}

}  // namespace
