/*
 * Helpers that make a render target for a layer, send drawing into it with a place of the virtual
 * screen mapped onto its content, restore the matrices afterwards, and show that content on a
 * quad. BeginDrawingOver and EndDrawingOver must be paired: the first pushes the projection and
 * modelview matrices, and the second pops them in reverse order and leaves modelview current.
 */
#include "engine/gl2d/gl_2D_layer.h"

#include <GL/gl.h>

#include "engine/gl/gl_rendertotexture.h"
#include "engine/gl/resource_texture.h"

namespace kx::gl2d {

void CreateLayer(GLRenderToTexture& targets, std::unique_ptr<KRTexture>& layer, int32_t width, int32_t height) {
  // Ownership goes back to the unique_ptr only after CreateTarget, so the layer owns whatever
  // pointer the targets leave in made.
  KRTexture* made = layer.release();  // the targets replace it
  targets.CreateTarget(made, width, height, false, true);
  layer.reset(made);
}

void BeginDrawingOver(GLRenderToTexture& targets, KRTexture& layer, float left, float top, float right,
                      float bottom) {
  targets.BeginDrawing(&layer);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Bottom and top are passed as glOrtho's bottom and top, so the larger virtual y, which is the
  // place's bottom, lands on the layer's first row.
  glOrtho(left, right, bottom, top, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void EndDrawingOver(GLRenderToTexture& targets) {
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  targets.EndDrawing();
}

void DrawLayerQuad(const KRTexture& layer, float left, float top, float right, float bottom) {
  // Texture coordinates end at the content scales rather than at 1, so only the content part of
  // the texture is shown.
  const float su = GLRenderToTexture::ContentScaleX(layer);
  const float sv = GLRenderToTexture::ContentScaleY(layer);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  // Texture row 0 goes to the quad's bottom, matching the way BeginDrawingOver drew into the
  // layer.
  glVertex2f(left, bottom);
  glTexCoord2f(su, 0);
  glVertex2f(right, bottom);
  glTexCoord2f(su, sv);
  glVertex2f(right, top);
  glTexCoord2f(0, sv);
  glVertex2f(left, top);
  glEnd();
}

}  // namespace kx::gl2d
