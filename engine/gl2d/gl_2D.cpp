/*
 * Sets up the 2D drawing layer and draws on it. Begin2D pushes both matrices, sets an orthographic
 * y-down projection over the virtual screen (origin at the top-left or at the centre) and applies
 * the camera; End2D pops both, and In2DMode makes repeated calls do nothing. DrawQuad,
 * DrawTexturedQuad and DrawSprite build a material before drawing, while the batch path
 * (BeginQuads, AddQuad and its variants, EndQuads) gathers vertices in quads_ and draws them with
 * one glDrawArrays under whatever material is current. Faders are static helpers advanced by frame
 * time.
 */
#include "engine/gl2d/gl_2D.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "engine/gl/gl_main.h"
#include "engine/gl/gl_materialengine.h"
#include "engine/gl/gl_textureengine.h"
#include "engine/gl2d/gl_2D_camera.h"
#include "engine/gl2d/gl_2D_console.h"
#include "engine/gl2d/gl_2D_font.h"
#include "engine/gl2d/gl_2D_screen.h"
#include "engine/gl2d/resource_font.h"

GL_2DSystem::GL_2DSystem(KEXObject* owner) : KEXObject(owner, "KEX GL 2D") {
  Font = new GLFont(this);
  Console = new GLConsole(this);
  Screen = new GLScreen(this);
  Camera = new GL2DCamera(this);
}

void GL_2DSystem::SetVirtualScreen(bool centredOrigin, bool keepAspect, float width, float height) {
  CentredOrigin = centredOrigin;
  KeepAspect = keepAspect;
  Width = width;
  Height = height;
}

void GL_2DSystem::UpdateAspect(int32_t x, int32_t y, int32_t width, int32_t height) {
  (void)x;
  (void)y;
  // Only the height follows the viewport: Width stays virtual and Height takes the viewport's
  // aspect, e.g. Width 640 with a 1280 x 720 viewport gives 720 * 640 / 1280 = 360; a width of
  // zero or less leaves Height unchanged instead of dividing by zero.
  if (KeepAspect && width > 0) Height = static_cast<float>(height) * (Width / static_cast<float>(width));
}

void GL_2DSystem::Begin2D() {
  // Returning early keeps the pushes from doubling, so End2D's single pop always matches.
  if (In2DMode) return;
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  if (CentredOrigin) {
    // Bottom and top are passed swapped so y grows downward; centred on 640 x 480, x runs
    // -320..320 and y runs -240 at the top to 240 at the bottom.
    glOrtho(-Width / 2, Width / 2, Height / 2, -Height / 2, -DepthRange, DepthRange);
  } else {
    glOrtho(0, Width, Height, 0, -DepthRange, DepthRange);
  }
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  if (Camera->Enabled) Camera->Apply();
  In2DMode = true;
}

void GL_2DSystem::End2D() {
  if (!In2DMode) return;
  glMatrixMode(GL_PROJECTION);
  // Both stacks are restored and GL_MODELVIEW is left as the current mode, as Begin2D left it.
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  In2DMode = false;
}

void GL_2DSystem::InitFader(TFader& fader, int32_t startMode) {
  fader.Maximum = 1.0f;
  fader.Minimum = 0.0f;
  fader.Speed = 2.0f;
  fader.Mode = startMode;
  // A fader started rising begins at Maximum, so its first update clamps it there and sets it
  // idle; any other start mode begins at Minimum.
  fader.Value = startMode == 1 ? fader.Maximum : fader.Minimum;
}

float GL_2DSystem::UpdateFader(TFader& fader) {
  // Speed is per second: at 2 a full 0..1 sweep takes half a second, and a 0.016 s frame moves it
  // 0.032.
  const float step = fader.Speed * kex()->Timer->FrameTime;
  if (fader.Mode == 1) {
    fader.Value += step;
    // Reaching a bound clamps the value and returns the mode to idle 0; in mode 0 the value never
    // changes.
    if (fader.Value >= fader.Maximum) {
      fader.Value = fader.Maximum;
      fader.Mode = 0;
    }
  } else if (fader.Mode == 2) {
    fader.Value -= step;
    if (fader.Value <= fader.Minimum) {
      fader.Value = fader.Minimum;
      fader.Mode = 0;
    }
  }
  return fader.Value;
}

// A fader with a rise pending counts as up even before its value moves, e.g. on a frame of zero
// time.
bool GL_2DSystem::FaderIsDown(const TFader& fader) { return fader.Value == fader.Minimum && fader.Mode != 1; }

void GL_2DSystem::DrawText(std::string_view fontName, int32_t alignment, float x, float y, const vec3& colour,
                           float alpha, float size, std::string_view text) {
  // An unknown font name draws nothing.
  KRFont* font = Font->FindFont(fontName);
  if (font != nullptr) Font->DrawString(*font, alignment, x, y, colour, alpha, size, text);
}

void GL_2DSystem::DrawRect(const vec3& colour, float x1, float y1, float x2, float y2, float alpha) {
  DrawQuad(2, colour, x1, y1, x2, y2, alpha);
}

void GL_2DSystem::DrawQuad(int32_t blendMode, const vec3& colour, float x1, float y1, float x2, float y2,
                           float alpha) {
  GLMaterialEngine* materials = kexgl()->MaterialEngine;
  materials->Reset();
  materials->SetUnlit();
  materials->SetBlend(blendMode, colour, alpha);
  materials->Apply();
  glBegin(GL_QUADS);
  glVertex2f(x1, y1);
  glVertex2f(x2, y1);
  glVertex2f(x2, y2);
  glVertex2f(x1, y2);
  glEnd();
}

void GL_2DSystem::DrawTexturedQuad(KRTexture* texture, int32_t blendMode, float x1, float y1, float x2, float y2,
                                   const vec3& colour, float alpha) {
  GLMaterialEngine* materials = kexgl()->MaterialEngine;
  materials->Reset();
  materials->SetUnlit();
  materials->SetBlend(blendMode, colour, alpha);
  materials->AddTexture(texture);
  materials->Apply();
  glBegin(GL_QUADS);
  // v = 1 goes at y1 and v = 0 at y2, so with y1 above y2 on the y-down screen texture row 0 lands
  // on the lower edge.
  glTexCoord2f(0, 1);
  glVertex2f(x1, y1);
  glTexCoord2f(1, 1);
  glVertex2f(x2, y1);
  glTexCoord2f(1, 0);
  glVertex2f(x2, y2);
  glTexCoord2f(0, 0);
  glVertex2f(x1, y2);
  glEnd();
}

void GL_2DSystem::DrawSpriteCell(int32_t column, int32_t row, float cellWidth, float cellHeight, float centreX,
                                 float centreY, float halfSize) {
  // Uses the current material; it only runs a one-quad batch.
  BeginQuads(false);
  AddSpriteCell(column, row, cellWidth, cellHeight, centreX, centreY, halfSize);
  EndQuads();
}

void GL_2DSystem::DrawSprite(KRTexture* texture, int32_t blendMode, const vec3& colour, float alpha,
                             int32_t column, int32_t row, float cellWidth, float cellHeight, float centreX,
                             float centreY, float halfSize) {
  GLMaterialEngine* materials = kexgl()->MaterialEngine;
  materials->Reset();
  materials->SetUnlit();
  materials->SetBlend(blendMode, colour, alpha);
  materials->AddTexture(texture);
  materials->Apply();
  DrawSpriteCell(column, row, cellWidth, cellHeight, centreX, centreY, halfSize);
}

void GL_2DSystem::BeginQuads(bool withColours) {
  // clear keeps the capacity, so steady batches stop allocating, and leftovers of an unfinished
  // batch are dropped.
  quads_.clear();
  quadColours_ = withColours;
}

void GL_2DSystem::AddQuad(const std::array<vec2, 4>& corners, const std::array<vec2, 4>& texCoords,
                          const vec3& colour, float alpha) {
  for (size_t i = 0; i < 4; ++i) {
    quads_.push_back({corners[i].x, corners[i].y, texCoords[i].x, texCoords[i].y, colour.x, colour.y, colour.z, alpha});
  }
}

void GL_2DSystem::AddTurnedSquare(const vec2& centre, float half, float angle, bool upright, const vec3& colour,
                                  float alpha) {
  AddTurnedSquarePart(centre, half, angle, upright, TTextureWindow{}, colour, alpha);
}

void GL_2DSystem::AddTurnedSquarePart(const vec2& centre, float half, float angle, bool upright,
                                      const TTextureWindow& window, const vec3& colour, float alpha) {
  const float radians = angle * (std::numbers::pi_v<float> / 180.0f);
  // c and s are the turned half-side; unit-square point (a, b) maps to centre + a * (c, s) + b *
  // (-s, c).
  const float c = std::cos(radians) * half, s = std::sin(radians) * half;
  // Texture u from 0 to 1 runs a from -1 to 1; v runs b from -1 to 1 (upright: from 1 to 0).
  const float left = 2.0f * window.Left - 1.0f, right = 2.0f * window.Right - 1.0f;
  // Window edges move into square coordinates -1..1; upright flips b, so the whole window upright
  // gives bottomB = 1 and topB = -1.
  const float bottomB = upright ? 1.0f - 2.0f * window.Bottom : 2.0f * window.Bottom - 1.0f;
  const float topB = upright ? 1.0f - 2.0f * window.Top : 2.0f * window.Top - 1.0f;
  auto corner = [&](float a, float b) { return vec2{centre.x + a * c - b * s, centre.y + a * s + b * c}; };
  // The whole square: (-1, -1), (1, -1), (1, 1), (-1, 1) turned and scaled, v at b = -1 first.
  const float firstB = std::min(bottomB, topB), lastB = std::max(bottomB, topB);
  const float firstV = firstB == bottomB ? window.Bottom : window.Top;
  const float lastV = firstB == bottomB ? window.Top : window.Bottom;
  AddQuad({corner(left, firstB), corner(right, firstB), corner(right, lastB), corner(left, lastB)},
          {vec2{window.Left, firstV}, vec2{window.Right, firstV}, vec2{window.Right, lastV}, vec2{window.Left, lastV}},
          colour, alpha);
}

void GL_2DSystem::AddSpriteCell(int32_t column, int32_t row, float cellWidth, float cellHeight, float centreX,
                                float centreY, float halfSize) {
  const float u = static_cast<float>(column) * cellWidth;
  // Rows count down from v = 1: in a 16 x 16 grid, column 1 row 4 gives u = 0.0625 and v = 0.75,
  // the cell reaching down to 0.6875.
  const float v = 1.0f - static_cast<float>(row) * cellHeight;
  const float h = halfSize;
  // The first corner is the top-left on the y-down screen and takes the cell's top v, so the cell
  // stands upright.
  AddQuad({vec2{centreX - h, centreY - h}, vec2{centreX + h, centreY - h}, vec2{centreX + h, centreY + h},
           vec2{centreX - h, centreY + h}},
          {vec2{u, v}, vec2{u + cellWidth, v}, vec2{u + cellWidth, v - cellHeight}, vec2{u, v - cellHeight}});
}

void GL_2DSystem::EndQuads() {
  // An empty batch makes no GL calls and leaves client state alone.
  if (quads_.empty()) return;
  // One interleaved array: every pointer uses the whole vertex as stride and starts at its field
  // in the first vertex.
  constexpr GLsizei kStride = sizeof(TQuadVertex);
  // The texture coordinates are given for client unit 0, so the batch's texture must be on unit 0.
  kexgl()->TextureEngine->SelectClientUnit(0);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(2, GL_FLOAT, kStride, &quads_[0].X);
  glTexCoordPointer(2, GL_FLOAT, kStride, &quads_[0].U);
  // Without colours the colour array stays off and the current GL colour holds for every vertex.
  if (quadColours_) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, kStride, &quads_[0].R);
  }
  // The count is in vertices, four per quad.
  glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quads_.size()));
  if (quadColours_) glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  quads_.clear();
}

void GL_2DSystem::RenderOverlay() {
  // The screen is drawn after the console, so it lies on top.
  Begin2D();
  Console->Draw();
  Screen->Draw();
  End2D();
}

void GL_2DSystem::AnnounceInitialized() {
  kex()->Console->AddLine("KEX GL: GL 2D initialized!");
  Font->AnnounceInitialized();
  Console->SetUp();
  Screen->SetUp();
  Camera->AnnounceInitialized();
}

void GL_2DSystem::DrawCentredUnitQuad(bool upright) {
  const float top = upright ? 1.0f : 0.0f;  // texture v at y = -1
  const float bottom = 1.0f - top;
  glBegin(GL_QUADS);
  glTexCoord2f(0, top);
  glVertex2f(-1, -1);
  glTexCoord2f(1, top);
  glVertex2f(1, -1);
  glTexCoord2f(1, bottom);
  glVertex2f(1, 1);
  glTexCoord2f(0, bottom);
  glVertex2f(-1, 1);
  glEnd();
}
