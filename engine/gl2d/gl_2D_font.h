#pragma once
// The font manager of the 2D system: fonts under short names, text widths and string drawing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/kex_constant.h"
#include "engine/core/kex_object.h"

class KRFont;

class GLFont : public KEXObject {
 public:
  explicit GLFont(KEXObject* owner);
  ~GLFont() override;

  KRFont* LoadFont(const std::string& path, const std::string& name);
  KRFont* FindFont(std::string_view name) const;
  void RemoveFont(int32_t index);
  // Removes the fonts owned by the given object, or every font when given the manager itself.
  void RemoveFonts(const KEXObject* owner);
  static float TextWidth(const KRFont& font, std::string_view text, float size);
  void DrawString(KRFont& font, int32_t alignment, float x, float y, const vec3& colour, float alpha,
                  float size, std::string_view text);
  // Draws the text once at each offset in one draw, all in one colour: a halo of copies.
  void DrawStringCopies(KRFont& font, int32_t alignment, float x, float y, const vec3& colour, float alpha,
                        float size, std::string_view text, const vec2* offsets, size_t count);
  void AnnounceInitialized();

  std::vector<KRFont*> Fonts;

 private:
  void ApplyMaterial(const KRFont& font, const vec3& colour, float alpha);
  // Adds the text's glyphs to the 2D system's quads.
  static void AddGlyphs(const KRFont& font, int32_t alignment, float x, float y, float size, std::string_view text);

 public:
  int32_t LastFont = -1;
};
