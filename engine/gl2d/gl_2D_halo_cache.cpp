#include "engine/gl2d/gl_2D_halo_cache.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>

#include "engine/gl/gl_main.h"
#include "engine/gl/gl_materialengine.h"
#include "engine/gl/gl_rendertotexture.h"
#include "engine/gl2d/gl_2D.h"
#include "engine/gl2d/gl_2D_font.h"
#include "engine/gl2d/gl_2D_layer.h"
#include "engine/gl2d/resource_font.h"

namespace {
const vec3 kWhite = {1.0f, 1.0f, 1.0f};
// A glyph's quad reaches this far from its centre, in units of the text size.
constexpr float kGlyphHalfSize = 6.5f;
}  // namespace

// Additive blending of the copies adds grey x S to the frame's colours, S being the sum of the copies at full
// grey, and the same alpha whatever the grey. The layer keeps S / 2 (S reaches 1.47 where many copies
// overlap) and that alpha; two quads add grey x S / 2 each, the alpha once. As every copy only adds, a
// channel that saturates on the way saturates all the same at the end.
bool GL2DHaloCache::Draw(KRFont& font, int32_t alignment, std::string_view text, float x, float y, float size,
                         float grey) {
  KEXGL* gl = kexgl();
  const TDisplaySettings& display = gl->Display;
  THaloLayer& halo = LayerFor(alignment, text, x, y, size);
  if (halo.Layer == nullptr || halo.PictureWidth != display.Width || halo.PictureHeight != display.Height) {
    if (!Prepare(halo, font)) return false;
  }
  GLMaterialEngine* materials = gl->MaterialEngine;
  materials->Reset();
  materials->SetUnlit();
  materials->SetBlend(kBlendAdditive, kWhite, 1.0f);
  materials->AddTexture(halo.Layer.get());
  materials->Apply();
  glColor4f(grey, grey, grey, 1.0f);
  gl->SetSeparateBlend(GL_ONE, GL_ONE, GL_ONE, GL_ONE);
  kx::gl2d::DrawLayerQuad(*halo.Layer, halo.Left, halo.Top, halo.Right, halo.Bottom);
  gl->SetSeparateBlend(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
  kx::gl2d::DrawLayerQuad(*halo.Layer, halo.Left, halo.Top, halo.Right, halo.Bottom);
  return true;
}

THaloLayer& GL2DHaloCache::LayerFor(int32_t alignment, std::string_view text, float x, float y, float size) {
  THaloLayer* chosen = &halos_[0];
  ++clock_;
  for (THaloLayer& halo : halos_) {
    if (halo.Layer != nullptr && halo.Alignment == alignment && halo.X == x && halo.Y == y && halo.Size == size &&
        halo.Text == text) {
      halo.LastUse = clock_;
      return halo;
    }
    if (halo.LastUse < chosen->LastUse) chosen = &halo;
  }
  chosen->Layer.reset();
  chosen->Text.assign(text);
  chosen->Alignment = alignment;
  chosen->X = x;
  chosen->Y = y;
  chosen->Size = size;
  chosen->LastUse = clock_;
  return *chosen;
}

// The copies drawn as on the frame, at half strength, into a layer whose texels lie on the picture's pixels.
bool GL2DHaloCache::Prepare(THaloLayer& halo, KRFont& font) {
  KEXGL* gl = kexgl();
  if (!targets_.CanDrawIntoTextures() || !gl->SetSeparateBlend(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO)) {
    return false;
  }
  const TDisplaySettings& display = gl->Display;
  const float sx = static_cast<float>(display.Width) / 640.0f, sy = static_cast<float>(display.Height) / 480.0f;
  const float width = GLFont::TextWidth(font, halo.Text, halo.Size);
  float left = halo.X;
  if (halo.Alignment == kAlignRight) left -= width;
  if (halo.Alignment == kAlignCentre) left -= width / 2.0f;
  const float reach = kGlyphHalfSize * halo.Size;
  const float leftPx = std::floor(std::max(left - reach - copies_.Reach.x, 0.0f) * sx);
  const float rightPx = std::ceil(std::min(left + width + reach + copies_.Reach.x, 640.0f) * sx);
  const float topPx = std::floor(std::max(halo.Y - reach - copies_.Reach.y, 0.0f) * sy);
  const float bottomPx = std::ceil(std::min(halo.Y + reach + copies_.Reach.y, 480.0f) * sy);
  if (rightPx <= leftPx || bottomPx <= topPx) return false;
  halo.Left = leftPx / sx;
  halo.Right = rightPx / sx;
  halo.Top = topPx / sy;
  halo.Bottom = bottomPx / sy;
  kx::gl2d::CreateLayer(targets_, halo.Layer, static_cast<int32_t>(rightPx - leftPx),
                        static_cast<int32_t>(bottomPx - topPx));
  halo.PictureWidth = display.Width;
  halo.PictureHeight = display.Height;
  kx::gl2d::BeginDrawingOver(targets_, *halo.Layer, halo.Left, halo.Top, halo.Right, halo.Bottom);
  gl->System2D->Font->DrawStringCopies(font, halo.Alignment, halo.X, halo.Y, {0.5f, 0.5f, 0.5f}, copies_.Alpha,
                                       halo.Size, halo.Text, copies_.Offsets.data(), copies_.Offsets.size());
  kx::gl2d::EndDrawingOver(targets_);
  return true;
}
