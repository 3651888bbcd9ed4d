#pragma once
// A picture drawn on a fixed quad with average blending, prepared once at the picture's resolution with
// its colours times its alpha, so that each frame draws it texel for pixel without filtering. Only the
// parts of the layer that hold something are drawn, in spans of rows and columns: the rest is transparent
// black, which leaves the frame as it is. Spans whose texels are all opaque need no blending at full alpha.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/gl/resource_texture.h"

class GLRenderToTexture;

struct TPreparedPicture {
  struct TSpan {
    int32_t Left = 0, Right = 0, Bottom = 0, Top = 0;  // texels of the layer: columns Left to Right - 1, rows Bottom to Top - 1
  };
  static constexpr int32_t kBandRows = 16;
  std::unique_ptr<KRTexture> Layer;
  int32_t PictureWidth = 0;
  int32_t PictureHeight = 0;
  std::vector<TSpan> OpaqueSpans, BlendedSpans;
  bool Failed = false;  // the driver cannot draw into textures or blend alpha apart
  // On the 640 x 480 screen: above ClearTop and below ClearBottom every row of the picture is opaque, so
  // nothing drawn there before it shows.
  float ClearTop = 0.0f, ClearBottom = 480.0f;
  int32_t OpaqueTopRows = 0, OpaqueBottomRows = 0;  // of the layer
};

class GL2DPreparedPictures {
 public:
  explicit GL2DPreparedPictures(GLRenderToTexture& targets) : targets_(targets) {}

  // Draws the picture on the quad (virtual screen; texture row 0 at the bottom) with average blending at
  // the given opacity, as DrawTexturedQuad would, from its prepared layer where there can be one.
  void Draw(TPreparedPicture& prepared, KRTexture* picture, float left, float top, float right, float bottom,
            float alpha);
  // Lets go of the layer: the next draw prepares it again.
  static void Forget(TPreparedPicture& prepared);
  // The spans and the opaque rows of a layer from its texels (RGBA bytes read as one number each, alpha in
  // the high byte), the bottom row first.
  static void FindSpans(const std::vector<uint32_t>& texels, int32_t width, int32_t height,
                        TPreparedPicture& prepared);

 private:
  bool Prepare(TPreparedPicture& prepared, KRTexture* picture, float left, float top, float right, float bottom);
  static void DrawSpans(const TPreparedPicture& prepared, const std::vector<TPreparedPicture::TSpan>& spans,
                        float left, float top, float right, float bottom);
  GLRenderToTexture& targets_;
};
