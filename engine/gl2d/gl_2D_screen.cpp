/*
 * Darkens the frame with full-screen quads for the camera's colour filter, the screen colour and
 * the brightness fader, each drawn only when it would change something. DrawFullScreen enters 2D
 * mode only if it is not already in it, leaves it afterwards, and covers the 2D system's area
 * whichever origin that system uses.
 */
#include "engine/gl2d/gl_2D_screen.h"

#include <GL/gl.h>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/gl/gl_camera.h"
#include "engine/gl/gl_main.h"

namespace {
float Mean(const vec3& c) { return (c.x + c.y + c.z) / 3.0f; }
}  // namespace

GLScreen::GLScreen(KEXObject* owner) : KEXObject(owner, "KEX GL 2D Screen") {}

void GLScreen::DrawFullScreen(const vec3& colour, float alpha) {
  GL_2DSystem* system2D = kexgl()->System2D;
  // Remembered so that a 2D pass already under way is not ended here.
  const bool entered = !system2D->Is2DMode();
  if (entered) system2D->Begin2D();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  const float w = system2D->Width;
  const float h = system2D->Height;
  if (system2D->CentredOrigin) {
    system2D->DrawQuad(6, colour, -w / 2, -h / 2, w / 2, h / 2, alpha);
  } else {
    system2D->DrawQuad(6, colour, 0, 0, w, h, alpha);
  }
  glPopMatrix();
  if (entered) system2D->End2D();
}

void GLScreen::Draw() {
  if (!Enabled) return;
  const float brightness = GL_2DSystem::UpdateFader(Brightness);
  const vec3 cameraFilter = kexgl()->Camera->ColorFilter;
  // A filter is skipped when the mean of its channels is 1 or more, as for plain white.
  if (Mean(cameraFilter) < 1.0f) DrawFullScreen(cameraFilter, 1.0f);
  if (Mean(Colour) < 1.0f) DrawFullScreen(Colour, 1.0f);
  if (brightness < 1.0f) DrawFullScreen({1.0f, 1.0f, 1.0f}, brightness);
}

void GLScreen::SetUp() {
  GL_2DSystem::InitFader(Brightness, 1);
  Colour = {1.0f, 1.0f, 1.0f};
  kex()->Console->AddLine("KEX GL: GL Screen initialized!");
}
