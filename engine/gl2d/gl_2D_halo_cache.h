#pragma once
// Halos of glowing texts (the sum of a text's faint copies, at half strength), each prepared once at the
// picture's resolution for one text, size and place, so that each frame adds it in two quads instead of
// drawing the copies again. The least recently used halo is made again for a new text.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/kex_constant.h"
#include "engine/gl/resource_texture.h"

class GLRenderToTexture;
class KRFont;

struct THaloLayer {
  std::string Text;
  int32_t Alignment = 0;
  float X = 0, Y = 0, Size = 0;
  float Left = 0, Top = 0, Right = 0, Bottom = 0;  // the layer's place on the 640 x 480 screen
  std::unique_ptr<KRTexture> Layer;
  int32_t PictureWidth = 0, PictureHeight = 0;
  uint32_t LastUse = 0;
};

// The copies that make a halo: their offsets from the text, their alpha, and how far the offsets reach
// beyond the text in each direction.
struct THaloCopies {
  std::span<const vec2> Offsets;
  float Alpha = 0.0f;
  vec2 Reach;
};

class GL2DHaloCache {
 public:
  // The busiest screen of the game (help with a pad connected) shows some thirty glowing texts at once.
  static constexpr size_t kHalos = 48;

  GL2DHaloCache(GLRenderToTexture& targets, const THaloCopies& copies) : targets_(targets), copies_(copies) {}

  // Adds the text's halo in that grey from its layer, made first where needed; false where no layer can
  // be made, and the caller draws the copies.
  bool Draw(KRFont& font, int32_t alignment, std::string_view text, float x, float y, float size, float grey);

 private:
  THaloLayer& LayerFor(int32_t alignment, std::string_view text, float x, float y, float size);
  bool Prepare(THaloLayer& halo, KRFont& font);

  GLRenderToTexture& targets_;
  THaloCopies copies_;
  std::array<THaloLayer, kHalos> halos_;
  uint32_t clock_ = 0;
};
