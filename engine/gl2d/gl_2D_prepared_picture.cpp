/*
 * Prepares a picture drawn with average blending as a layer at the display's resolution that holds
 * its colours times its alpha, then redraws it every frame from that layer. Draw calls Prepare,
 * which keeps the layer while the display size is unchanged. Otherwise Prepare renders the quad
 * into a new layer, reads it back, and lets FindSpans split it into opaque and blended spans in
 * bands of kBandRows rows. Draw then adds those spans as quads and writes the opaque ones without
 * blending at full alpha. Once preparing fails, Failed stays set and Draw falls back to
 * DrawTexturedQuad until Forget.
 */
#include "engine/gl2d/gl_2D_prepared_picture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/gl/gl_main.h"
#include "engine/gl/gl_materialengine.h"
#include "engine/gl/gl_rendertotexture.h"
#include "engine/gl/gl_shaderengine.h"
#include "engine/gl2d/gl_2D.h"
#include "engine/gl2d/gl_2D_layer.h"

namespace {
const vec3 kWhite = {1.0f, 1.0f, 1.0f};
constexpr int32_t kJoinedGap = 8;         // columns of nothing inside one span rather than two spans
constexpr int32_t kLeastOpaqueSpan = 16;  // narrower opaque parts are drawn with their neighbours

// Opaque means alpha is exactly 255, read from the high byte as the texels are laid out.
bool IsOpaque(uint32_t texel) { return (texel & 0xFF000000u) == 0xFF000000u; }

// Splits the columns First to Last - 1 of a band into opaque spans of at least kLeastOpaqueSpan columns and
// blended spans between them.
void AddSpans(TPreparedPicture& prepared, const std::vector<uint8_t>& opaque, int32_t first, int32_t last,
              int32_t bottom, int32_t top) {
  // blendedFrom is where the current blended run began, and opaque runs narrower than
  // kLeastOpaqueSpan stay inside it. Example: first 0, last 40, opaque columns 10 to 29 give
  // blended 0-10, opaque 10-30 and blended 30-40; opaque columns 10 to 19 alone would give one
  // blended span 0-40.
  int32_t blendedFrom = first;
  for (int32_t column = first; column < last;) {
    if (opaque[column] == 0) {
      ++column;
      continue;
    }
    int32_t end = column;
    while (end < last && opaque[end] != 0) ++end;
    if (end - column >= kLeastOpaqueSpan) {
      if (column > blendedFrom) prepared.BlendedSpans.push_back({blendedFrom, column, bottom, top});
      prepared.OpaqueSpans.push_back({column, end, bottom, top});
      blendedFrom = end;
    }
    column = end;
  }
  if (last > blendedFrom) prepared.BlendedSpans.push_back({blendedFrom, last, bottom, top});
}

// A span with the same columns as one in the band below continues it: one taller quad instead of several.
void JoinBands(std::vector<TPreparedPicture::TSpan>& spans) {
  // Spans arrive band by band from the bottom, so a span can only continue one already in joined,
  // and the search runs from the back. Example: {0,20,0,16} followed by {0,20,16,32} becomes
  // {0,20,0,32}, whose new Top lets the next band extend it again.
  std::vector<TPreparedPicture::TSpan> joined;
  for (const TPreparedPicture::TSpan& span : spans) {
    auto below = std::find_if(joined.rbegin(), joined.rend(), [&](const TPreparedPicture::TSpan& other) {
      return other.Left == span.Left && other.Right == span.Right && other.Top == span.Bottom;
    });
    if (below != joined.rend()) {
      below->Top = span.Top;
    } else {
      joined.push_back(span);
    }
  }
  spans = std::move(joined);
}
}  // namespace

// Assigning a fresh value frees the layer through its unique_ptr and also clears Failed, so the
// next Draw tries to prepare again.
void GL2DPreparedPictures::Forget(TPreparedPicture& prepared) { prepared = TPreparedPicture{}; }

// The part of the quad on the screen, drawn over transparent black as average blending would draw it,
// keeping its colours times its alpha and its alpha.
bool GL2DPreparedPictures::Prepare(TPreparedPicture& prepared, KRTexture* picture, float left, float top,
                                   float right, float bottom) {
  KEXGL* gl = kexgl();
  const TDisplaySettings& display = gl->Display;
  // The layer is kept only while the display size matches the one it was made for.
  if (prepared.Layer != nullptr && prepared.PictureWidth == display.Width && prepared.PictureHeight == display.Height) {
    return true;
  }
  Forget(prepared);
  // The first SetSeparateBlend call also tests whether separate alpha blending is available;
  // without it or render targets, Failed makes every later Draw skip preparing.
  if (!targets_.CanDrawIntoTextures() || !gl->SetSeparateBlend(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO)) {
    prepared.Failed = true;
    return false;
  }
  // The display width over 640 scales both axes. Example: on a 1280-wide display, a shown part of
  // 100 x 50 units makes a layer of 200 x 100.
  const float scale = static_cast<float>(display.Width) / 640.0f;
  // The layer covers only the part inside the 640 x 480 screen; the whole quad is still drawn
  // below, so the texture maps as it would unclipped.
  const float shownLeft = std::max(left, 0.0f), shownRight = std::min(right, 640.0f);
  const float shownTop = std::max(top, 0.0f), shownBottom = std::min(bottom, 480.0f);
  kx::gl2d::CreateLayer(targets_, prepared.Layer, static_cast<int32_t>(std::lround((shownRight - shownLeft) * scale)),
                        static_cast<int32_t>(std::lround((shownBottom - shownTop) * scale)));
  prepared.PictureWidth = display.Width;
  prepared.PictureHeight = display.Height;
  kx::gl2d::BeginDrawingOver(targets_, *prepared.Layer, shownLeft, shownTop, shownRight, shownBottom);
  GLMaterialEngine* materials = gl->MaterialEngine;
  materials->Reset();
  materials->SetUnlit();
  materials->SetBlend(kBlendAverage, kWhite, 1.0f);
  materials->AddTexture(picture);
  materials->Apply();
  // Colour is written as source colour times source alpha with nothing of the target, and alpha as
  // source alpha, which leaves premultiplied colours over transparent black.
  gl->SetSeparateBlend(GL_SRC_ALPHA, GL_ZERO, GL_ONE, GL_ZERO);
  glBegin(GL_QUADS);
  // Texture row 0 goes to the quad's bottom, as the header describes for Draw.
  glTexCoord2f(0, 1);
  glVertex2f(left, top);
  glTexCoord2f(1, 1);
  glVertex2f(right, top);
  glTexCoord2f(1, 0);
  glVertex2f(right, bottom);
  glTexCoord2f(0, 0);
  glVertex2f(left, bottom);
  glEnd();
  // Read once from the layer being drawn into.
  const int32_t width = prepared.Layer->ContentWidth, height = prepared.Layer->ContentHeight;
  std::vector<uint32_t> texels(static_cast<size_t>(width) * static_cast<size_t>(height));
  // The read happens before EndDrawingOver, and rows come back bottom first, the order FindSpans
  // expects.
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  FindSpans(texels, width, height, prepared);
  // ClearTop and ClearBottom move inward by the opaque rows counted from each end. Example: 0 to
  // 480 shown over 960 rows is 0.5 units a row, so 40 opaque top rows put ClearTop at 20.
  const float unitsPerRow = (shownBottom - shownTop) / static_cast<float>(height);
  prepared.ClearTop = shownTop + static_cast<float>(prepared.OpaqueTopRows) * unitsPerRow;
  prepared.ClearBottom = shownBottom - static_cast<float>(prepared.OpaqueBottomRows) * unitsPerRow;
  kx::gl2d::EndDrawingOver(targets_);
  return true;
}

void GL2DPreparedPictures::FindSpans(const std::vector<uint32_t>& texels, int32_t width, int32_t height,
                                     TPreparedPicture& prepared) {
  prepared.OpaqueSpans.clear();
  prepared.BlendedSpans.clear();
  // shown marks the columns with any non-zero texel in the band; opaque marks the columns whose
  // texels in the band are all opaque.
  std::vector<uint8_t> shown(static_cast<size_t>(width)), opaque(static_cast<size_t>(width));
  for (int32_t bottom = 0; bottom < height; bottom += TPreparedPicture::kBandRows) {
    // The last band is shorter when height is not a multiple of kBandRows: height 40 gives bands
    // 0-16, 16-32 and 32-40.
    const int32_t top = std::min(height, bottom + TPreparedPicture::kBandRows);
    std::fill(shown.begin(), shown.end(), 0);
    std::fill(opaque.begin(), opaque.end(), 1);
    for (int32_t row = bottom; row < top; ++row) {
      const uint32_t* texel = &texels[static_cast<size_t>(row) * static_cast<size_t>(width)];
      for (int32_t x = 0; x < width; ++x) {
        if (texel[x] != 0) shown[x] = 1;
        if (!IsOpaque(texel[x])) opaque[x] = 0;
      }
    }
    for (int32_t x = 0; x < width;) {
      if (shown[x] == 0) {
        ++x;
        continue;
      }
      int32_t lastShown = x;
      // Since next - lastShown may reach kJoinedGap, shown columns at 5 and 13 form one run that
      // reaches column 14, while shown columns at 5 and 14 start two runs.
      for (int32_t next = x + 1; next < width && next - lastShown <= kJoinedGap; ++next) {
        if (shown[next] != 0) lastShown = next;
      }
      AddSpans(prepared, opaque, x, lastShown + 1, bottom, top);
      x = lastShown + 1;
    }
  }
  // Joining after all bands lets a span grow across every band whose run has the same columns.
  JoinBands(prepared.OpaqueSpans);
  JoinBands(prepared.BlendedSpans);
  auto opaqueRow = [&](int32_t row) {
    const uint32_t* texel = &texels[static_cast<size_t>(row) * static_cast<size_t>(width)];
    return std::all_of(texel, texel + width, IsOpaque);
  };
  // Rows are counted from the bottom first, then from the top but never into the rows already
  // counted, so a fully opaque layer gives all its rows to OpaqueBottomRows.
  int32_t opaqueBottom = 0, opaqueTop = 0;
  while (opaqueBottom < height && opaqueRow(opaqueBottom)) ++opaqueBottom;
  while (opaqueTop < height - opaqueBottom && opaqueRow(height - 1 - opaqueTop)) ++opaqueTop;
  prepared.OpaqueBottomRows = opaqueBottom;
  prepared.OpaqueTopRows = opaqueTop;
}

// frame = picture x alpha + frame x (1 - its alpha x alpha), and the frame's alpha as average blending
// leaves it: the same as drawing the picture itself. Where the picture is opaque and drawn at full alpha
// that is the picture, so those spans are written without blending.
void GL2DPreparedPictures::Draw(TPreparedPicture& prepared, KRTexture* picture, float left, float top, float right,
                                float bottom, float alpha) {
  KEXGL* gl = kexgl();
  // With Failed set, Prepare is not tried again, and the picture is drawn directly.
  if (prepared.Failed || !Prepare(prepared, picture, left, top, right, bottom)) {
    gl->System2D->DrawTexturedQuad(picture, kBlendAverage, left, top, right, bottom, kWhite, alpha);
    return;
  }
  GLMaterialEngine* materials = gl->MaterialEngine;
  materials->Reset();
  materials->SetUnlit();
  materials->SetTexelTimesColour();
  materials->SetBlend(kBlendAverage, kWhite, 1.0f);
  materials->AddTexture(prepared.Layer.get());
  materials->Apply();
  // Colour and alpha both carry the opacity, so texel times colour scales the premultiplied layer
  // by alpha.
  glColor4f(alpha, alpha, alpha, alpha);
  gl->SetSeparateBlend(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  const float shownLeft = std::max(left, 0.0f), shownRight = std::min(right, 640.0f);
  const float shownTop = std::max(top, 0.0f), shownBottom = std::min(bottom, 480.0f);
  // Below full alpha, opaque spans need blending like the rest. At full alpha they are drawn last,
  // with blending off, and overwrite the frame.
  if (alpha < 1.0f) DrawSpans(prepared, prepared.OpaqueSpans, shownLeft, shownTop, shownRight, shownBottom);
  DrawSpans(prepared, prepared.BlendedSpans, shownLeft, shownTop, shownRight, shownBottom);
  if (alpha >= 1.0f) {
    gl->SetBlending(false);
    DrawSpans(prepared, prepared.OpaqueSpans, shownLeft, shownTop, shownRight, shownBottom);
  }
  // Leaves no fragment program bound for the draws that follow.
  gl->ShaderEngine->BindFragmentProgram(nullptr);
}

void GL2DPreparedPictures::DrawSpans(const TPreparedPicture& prepared,
                                     const std::vector<TPreparedPicture::TSpan>& spans, float left, float top,
                                     float right, float bottom) {
  const KRTexture& layer = *prepared.Layer;
  // Spans are in layer texels, which map back to virtual units by the shown place over the content
  // size. Texture coordinates divide by the full texture size instead. Example: content 200 wide
  // over 100 units is 0.5 units a column, so columns 20 to 40 cover left + 10 to left + 20.
  const float unitsPerColumn = (right - left) / static_cast<float>(layer.ContentWidth);
  const float unitsPerRow = (bottom - top) / static_cast<float>(layer.ContentHeight);
  const float u = 1.0f / static_cast<float>(layer.Width), v = 1.0f / static_cast<float>(layer.Height);
  GL_2DSystem& system2D = *kexgl()->System2D;
  system2D.BeginQuads(false);
  for (const TPreparedPicture::TSpan& span : spans) {
    const auto x0 = static_cast<float>(span.Left), x1 = static_cast<float>(span.Right);
    const auto y0 = static_cast<float>(span.Bottom), y1 = static_cast<float>(span.Top);
    const float quadLeft = left + x0 * unitsPerColumn, quadRight = left + x1 * unitsPerColumn;
    // Rows count up from the place's bottom, so a span's Bottom row lies nearer that edge.
    const float quadBottom = bottom - y0 * unitsPerRow, quadTop = bottom - y1 * unitsPerRow;
    system2D.AddQuad({vec2{quadLeft, quadBottom}, vec2{quadRight, quadBottom}, vec2{quadRight, quadTop},
                      vec2{quadLeft, quadTop}},
                     {vec2{x0 * u, y0 * v}, vec2{x1 * u, y0 * v}, vec2{x1 * u, y1 * v}, vec2{x0 * u, y1 * v}});
  }
  system2D.EndQuads();
}
