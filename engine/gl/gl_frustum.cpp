/*
 * Extracts the six view-volume planes from the combined projection and modelview matrix and tests
 * points, spheres and boxes against them. Update reads both matrices from GL, so it must run after
 * the camera has loaded them. The containment tests use whatever planes the last update left.
 */
#include "engine/gl/gl_frustum.h"

#include <GL/gl.h>

#include <cmath>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"

GLFrustum::GLFrustum(KEXObject* parent) : KEXObject(parent, "KEX GL Frustum Culling Class") {}

void GLFrustum::StartUp() { KEXEngine::Current()->Console->AddLine("KEX GL: Frustum Culling Class initialized!"); }

void GLFrustum::Update() {
  if (!Enabled) return;
  GLfloat projection[16];
  GLfloat modelview[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  UpdateFrom(projection, modelview);
}

void GLFrustum::UpdateFrom(const float* projection, const float* modelview) {
  // clip = projection * modelview in GL's column-major storage.
  float clip[16];
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += modelview[col * 4 + k] * projection[k * 4 + row];
      clip[col * 4 + row] = sum;
    }
  }
  auto row = [&clip](int r, int c) { return clip[c * 4 + r]; };
  // Right, left, bottom, top, far, near: the last row plus or minus one of the others.
  static const int kRow[6] = {0, 0, 1, 1, 2, 2};
  static const float kSign[6] = {-1, 1, 1, -1, -1, 1};
  for (int p = 0; p < 6; ++p) {
    // Example: the right plane is row 3 minus row 0 of clip, and the near plane is row 3 plus row
    // 2.
    for (int c = 0; c < 4; ++c) Planes[p][c] = row(3, c) + kSign[p] * row(kRow[p], c);
    float length = std::sqrt(Planes[p][0] * Planes[p][0] + Planes[p][1] * Planes[p][1] + Planes[p][2] * Planes[p][2]);
    // A degenerate plane keeps its unnormalised values instead of being divided by zero.
    if (length == 0.0f) length = 1.0f;
    for (float& value : Planes[p]) value /= length;
  }
}

float GLFrustum::Distance(int plane, const vec3& p) const {
  const auto& q = Planes[plane];
  return q[0] * p.x + q[1] * p.y + q[2] * p.z + q[3];
}

bool GLFrustum::ContainsPoint(const vec3& p) const { return ContainsSphere(p, 0.0f); }

bool GLFrustum::ContainsSphere(const vec3& centre, float radius) const {
  for (int p = 0; p < 6; ++p) {
    // Positive distances lie inside. A centre more than radius behind any single plane is
    // rejected.
    if (Distance(p, centre) < -radius) return false;
  }
  return true;
}

bool GLFrustum::ContainsBox(const vec3& min, const vec3& max) const {
  for (int p = 0; p < 6; ++p) {
    const auto& q = Planes[p];
    // The corner furthest along the plane's normal; when even it is outside, the whole box is.
    const vec3 corner{q[0] >= 0 ? max.x : min.x, q[1] >= 0 ? max.y : min.y, q[2] >= 0 ? max.z : min.z};
    if (Distance(p, corner) < 0) return false;
  }
  return true;
}
