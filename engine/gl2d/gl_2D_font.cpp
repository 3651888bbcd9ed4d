/*
 * Keeps the loaded fonts, owned by this manager, and draws text as batched cells of a 16 x 16
 * glyph grid. DrawString and DrawStringCopies apply the font's material once, open a batch in the
 * 2D system, add glyph quads through AddGlyphs and draw the batch in one call. LastFont is
 * recomputed after every insertion and removal.
 */
#include "engine/gl2d/gl_2D_font.h"

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/gl/gl_main.h"
#include "engine/gl/gl_materialengine.h"
#include "engine/gl2d/gl_2D.h"
#include "engine/gl2d/resource_font.h"

namespace {
int32_t BlendModeOfStyle(int32_t style) {
  if (style == kFontNegative) return 3;
  if (style == kFontAverage) return 2;
  return 1;
}
}  // namespace

GLFont::GLFont(KEXObject* owner) : KEXObject(owner, "KEX GL 2D Font") {}

GLFont::~GLFont() { RemoveFonts(this); }

KRFont* GLFont::LoadFont(const std::string& path, const std::string& name) {
  auto* font = new KRFont(path, 1, this);
  // Names are cut to kx::kShortStringLength characters, so a longer name given to FindFont never
  // matches.
  font->SetName(name.substr(0, kx::kShortStringLength));
  Fonts.push_back(font);
  LastFont = static_cast<int32_t>(Fonts.size()) - 1;
  return font;
}

KRFont* GLFont::FindFont(std::string_view name) const {
  for (KRFont* font : Fonts) {
    // When two fonts share a name, the first loaded wins.
    if (font->GetName() == name) return font;
  }
  return nullptr;
}

void GLFont::RemoveFont(int32_t index) {
  if (index < 0 || index > LastFont) return;
  delete Fonts[index];
  Fonts.erase(Fonts.begin() + index);
  LastFont = static_cast<int32_t>(Fonts.size()) - 1;
}

void GLFont::RemoveFonts(const KEXObject* owner) {
  // Walking from the end keeps erasures from shifting the indices still to visit.
  for (int32_t i = LastFont; i >= 0; --i) {
    if (owner == this || Fonts[i]->GetParent() == owner) RemoveFont(i);
  }
}

float GLFont::TextWidth(const KRFont& font, std::string_view text, float size) {
  int32_t sum = 0;
  // Each char indexes Widths as 0..255; widths 10 and 12 at size 1 give (22) * 0.5 = 11.
  for (unsigned char c : text) sum += font.Widths[c];
  return static_cast<float>(sum) * 0.5f * size;
}

void GLFont::ApplyMaterial(const KRFont& font, const vec3& colour, float alpha) {
  GLMaterialEngine* materials = kexgl()->MaterialEngine;
  materials->Reset();
  materials->SetUnlit();
  materials->SetBlend(BlendModeOfStyle(font.Style), colour, alpha);
  materials->AddTexture(font.Texture);
  materials->Apply();
}

void GLFont::AddGlyphs(const KRFont& font, int32_t alignment, float x, float y, float size, std::string_view text) {
  if (alignment == kAlignRight) x -= TextWidth(font, text, size);
  if (alignment == kAlignCentre) x -= TextWidth(font, text, size) / 2.0f;
  GL_2DSystem* system2D = kexgl()->System2D;
  for (unsigned char n : text) {
    // h is half a glyph's advance, so each glyph moves the pen width / 2 * size, as TextWidth
    // counts.
    const float h = size * static_cast<float>(font.Widths[n]) * 0.25f;
    // Glyph n sits at column n % 16, row n / 16, centred h right of the pen; 'A' (65) is column 1,
    // row 4.
    system2D->AddSpriteCell(n % 16, n / 16, 1.0f / 16.0f, 1.0f / 16.0f, x + h, y, 6.5f * size);
    x = (x + h) + h;
  }
}

void GLFont::DrawString(KRFont& font, int32_t alignment, float x, float y, const vec3& colour, float alpha,
                        float size, std::string_view text) {
  ApplyMaterial(font, colour, alpha);
  GL_2DSystem* system2D = kexgl()->System2D;
  system2D->BeginQuads(false);
  AddGlyphs(font, alignment, x, y, size, text);
  system2D->EndQuads();
}

void GLFont::DrawStringCopies(KRFont& font, int32_t alignment, float x, float y, const vec3& colour, float alpha,
                              float size, std::string_view text, const vec2* offsets, size_t count) {
  ApplyMaterial(font, colour, alpha);
  GL_2DSystem* system2D = kexgl()->System2D;
  system2D->BeginQuads(false);
  // Every copy shares one material and one batch, so any number of copies costs one draw.
  for (size_t i = 0; i < count; ++i) AddGlyphs(font, alignment, x + offsets[i].x, y + offsets[i].y, size, text);
  system2D->EndQuads();
}

void GLFont::AnnounceInitialized() { kex()->Console->AddLine("KEX GL: GL 2D Font initialized!"); }
