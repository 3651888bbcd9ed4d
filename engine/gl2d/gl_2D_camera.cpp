/*
 * Loads identity into the current matrix, then when enabled applies an optional vertical flip,
 * zoom times scale, the negated position and the negated rotation.
 */
#include "engine/gl2d/gl_2D_camera.h"

#include <GL/gl.h>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"

GL2DCamera::GL2DCamera(KEXObject* owner) : KEXObject(owner, "KEX GL 2D Camera") { Disable(); }

void GL2DCamera::Apply() const {
  glLoadIdentity();
  if (!Enabled) return;
  if (Flip) glScalef(1, -1, 1);
  glScalef(Zoom * ScaleX, Zoom * ScaleY, Zoom);
  glTranslatef(-X, -Y, 0);
  glRotatef(-Rotation, 0, 0, 1);
}

void GL2DCamera::AnnounceInitialized() { kex()->Console->AddLine("KEX GL: GL 2D Camera initialized!"); }
