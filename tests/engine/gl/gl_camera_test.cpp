// The camera's projection and view read back from GL, and what its frustum keeps and culls.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ostream>
#include <string>

#include "engine/gl/gl_camera.h"
#include "engine/gl/gl_frustum.h"
#include "support/gl_fixture.h"

namespace {

using karom_test::GLTest;

// Reads a GL matrix in column-major order: 0 and 5 are the x and y scales, 10 is the depth term
// and 12 to 14 are the translation.
std::array<float, 16> Matrix(GLenum name) {
  std::array<float, 16> m{};
  glGetFloatv(name, m.data());
  return m;
}

// A perspective matrix's y scale is the cotangent of half the field of view, so 45 degrees gives
// CotDeg(22.5).
float CotDeg(double degrees) { return static_cast<float>(1.0 / std::tan(degrees * M_PI / 180.0)); }

class Camera : public GLTest {
 protected:
  GLCamera& Cam() { return *GL().Camera; }
};

TEST_F(Camera, DefaultsGiveFortyFiveDegreesAndEyeTwoUnitsUp) {
  Cam().UpdateProjection();
  const auto projection = Matrix(GL_PROJECTION_MATRIX);
  EXPECT_NEAR(projection[5], CotDeg(22.5), 1e-4);
  EXPECT_NEAR(projection[0], CotDeg(22.5) / (640.0f / 480.0f), 1e-4);
  // Depth term -(far + near) / (far - near), with near 0.4 and far 200.
  EXPECT_NEAR(projection[10], -(200 + 0.4f) / (200 - 0.4f), 1e-4);
  Cam().ApplyView();
  const auto view = Matrix(GL_MODELVIEW_MATRIX);
  // A view translation of -2 on y puts the eye two units up.
  EXPECT_FLOAT_EQ(view[13], -2.0f);
  EXPECT_FLOAT_EQ(view[12], 0.0f);
  EXPECT_FLOAT_EQ(view[14], 0.0f);
}

TEST_F(Camera, ZoomTakesEffectAtTheNextProjection) {
  Cam().UpdateProjection();
  // The zoom shows only after UpdateProjection, where zoom 2 halves the half-angle to 11.25
  // degrees.
  Cam().SetZoom(2);
  EXPECT_NEAR(Matrix(GL_PROJECTION_MATRIX)[5], CotDeg(22.5), 1e-4);
  Cam().UpdateProjection();
  EXPECT_NEAR(Matrix(GL_PROJECTION_MATRIX)[5], CotDeg(11.25), 1e-3);
}

TEST_F(Camera, DisabledCameraUsesTheFixedProjectionAndNoView) {
  // A disabled camera ignores the 30-degree field of view and keeps the 22.5-degree half-angle;
  // its view adds no translation.
  Cam().SetFieldOfView(30);
  Cam().Enabled = false;
  Cam().UpdateProjection();
  EXPECT_NEAR(Matrix(GL_PROJECTION_MATRIX)[5], CotDeg(22.5), 1e-4);
  Cam().ApplyView();
  EXPECT_FLOAT_EQ(Matrix(GL_MODELVIEW_MATRIX)[13], 0.0f);
}

struct CullCase {
  const char* name;
  vec3 rotation;
  vec3 point;
  bool visible;
};

// Gives gtest the case name for printing a failed parameter.
void PrintTo(const CullCase& c, std::ostream* os) { *os << c.name; }

class CameraCulling : public Camera, public ::testing::WithParamInterface<CullCase> {};

// The eye sits at (0, 2, 0) looking along -z; a y rotation of 90 degrees turns it towards -x.
TEST_P(CameraCulling, FrustumKeepsOnlyPointsInView) {
  // Projection is set before the view so the frustum reflects both.
  Cam().UpdateProjection();
  Cam().SetPositionAndRotation({0, 2, 0}, GetParam().rotation);
  Cam().ApplyView();
  EXPECT_EQ(Cam().Frustum->ContainsPoint(GetParam().point), GetParam().visible);
}

// At distance 10 the half-angle allows tan 22.5° × 10 ≈ 4.14 above the eye, so 4.0 is inside and
// 4.3 outside; -0.1 lies nearer than near 0.4, and -250 lies beyond far 200.
INSTANTIATE_TEST_SUITE_P(Points, CameraCulling,
                         ::testing::Values(CullCase{"Ahead", {0, 0, 0}, {0, 2, -5}, true},
                                           CullCase{"Behind", {0, 0, 0}, {0, 2, 5}, false},
                                           CullCase{"BeyondFar", {0, 0, 0}, {0, 2, -250}, false},
                                           CullCase{"NearerThanNear", {0, 0, 0}, {0, 2, -0.1f}, false},
                                           CullCase{"FarRight", {0, 0, 0}, {100, 2, -5}, false},
                                           CullCase{"EdgeOfView", {0, 0, 0}, {0, 2 + 4.0f, -10}, true},
                                           CullCase{"AboveView", {0, 0, 0}, {0, 2 + 4.3f, -10}, false},
                                           CullCase{"TurnedLeftSeesMinusX", {0, 90, 0}, {-5, 2, 0}, true},
                                           CullCase{"TurnedLeftLosesAhead", {0, 90, 0}, {0, 2, -5}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Camera, SpheresAndBoxesStraddlingAPlaneStayVisible) {
  Cam().UpdateProjection();
  Cam().ApplyView();
  const GLFrustum& frustum = *Cam().Frustum;
  // A radius-2 sphere at z 1 spans -1 to 3 and reaches into view, while one at z 3 spans 1 to 5,
  // all behind; the two boxes split the same way.
  EXPECT_TRUE(frustum.ContainsSphere({0, 2, 1}, 2.0f));
  EXPECT_FALSE(frustum.ContainsSphere({0, 2, 3}, 2.0f));
  EXPECT_TRUE(frustum.ContainsBox({-1, 1, -1}, {1, 3, 1}));
  EXPECT_FALSE(frustum.ContainsBox({-1, 1, 1}, {1, 3, 3}));
}

TEST_F(Camera, StartUpLogsCameraThenFrustum) {
  Cam().StartUp();
  const auto lines = LogLines();
  ASSERT_GE(lines.size(), 2u);
  // The camera line comes second to last and the frustum line last.
  EXPECT_EQ(lines[lines.size() - 2], "KEX GL: Camera initialized!");
  EXPECT_EQ(lines.back(), "KEX GL: Frustum Culling Class initialized!");
}

}  // namespace
