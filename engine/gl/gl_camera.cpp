/*
 * Holds the 3D view's settings and turns them into GL state. UpdateProjection rebuilds the
 * projection matrix from field of view, zoom, aspect and clipping, then resets the modelview
 * matrix. ApplyView loads the viewing transform into the modelview matrix and then refreshes the
 * owned frustum's planes from both matrices. The setters only store values; nothing reaches GL
 * until Enable, a viewport change or ApplyView runs.
 */
#include "engine/gl/gl_camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/gl/gl_frustum.h"
#include "engine/gl/gl_main.h"

GLCamera::GLCamera(KEXObject* parent) : KEXObject(parent, "KEX GL Camera") {
  // Enabled from the start; the projection itself is set at the first viewport change, once a
  // context exists.
  Frustum = new GLFrustum(this);
}

GLCamera::~GLCamera() {
  delete Frustum;
  Frustum = nullptr;
}

void GLCamera::SetPositionAndRotation(const vec3& position, const vec3& rotation) {
  Position = position;
  Rotation = rotation;
}

void GLCamera::SetClipping(float nearDistance, float farDistance) {
  Near = nearDistance;
  Far = farDistance;
}

void GLCamera::Enable() {
  Enabled = true;
  UpdateProjection();
}

float GLCamera::ViewportAspect() const {
  const KEXGL* gl = KEXGL::Current();
  // Without a current KEXGL, or with a zero height, the aspect is 1, so there is no division by
  // zero.
  if (gl == nullptr || gl->Display.Height == 0) return 1.0f;
  return static_cast<float>(gl->Display.Width) / static_cast<float>(gl->Display.Height);
}

void GLCamera::UpdateProjection() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (Enabled) {
    // The angle passed is half the field of view divided by the zoom: 90 degrees at zoom 1 gives
    // 45, and at zoom 2 gives 22.5.
    gluPerspective(FieldOfView * 0.5 / Zoom, ViewportAspect() * AspectFactor, Near, Far);
  } else {
    // A disabled camera still gets a fixed 45-degree projection with the default clipping, and
    // ApplyView leaves its modelview at identity.
    gluPerspective(45.0, ViewportAspect(), 0.4, 200.0);
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void GLCamera::ApplyView() {
  glLoadIdentity();
  if (Enabled) {
    glRotatef(-Rotation.z, 0, 0, 1);
    glRotatef(-Rotation.x, 1, 0, 0);
    glRotatef(-Rotation.y, 0, 1, 0);
    glTranslatef(-Position.x, -Position.y, -Position.z);
    glScalef(Scale.x, Scale.y, Scale.z);
  }
  // The frustum is refreshed even when the camera is disabled, so culling then follows the
  // identity view.
  Frustum->Update();
}

void GLCamera::StartUp() {
  KEXEngine::Current()->Console->AddLine("KEX GL: Camera initialized!");
  Frustum->StartUp();
}
