// The spans a prepared picture is drawn in, found from its layer's texels: what holds nothing is left out,
// short gaps stay inside a span, only wide opaque runs are drawn unblended, bands with the same columns join,
// and the opaque rows at the bottom and the top are counted.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include "engine/gl2d/gl_2D_prepared_picture.h"

namespace {

using TSpan = TPreparedPicture::TSpan;
constexpr uint32_t kOpaque = 0xFF336699u, kFaint = 0x40112233u, kNothing = 0;

std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> Spans(const std::vector<TSpan>& spans) {
  std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> list;
  for (const TSpan& span : spans) list.emplace_back(span.Left, span.Right, span.Bottom, span.Top);
  return list;
}

struct SpanCase {
  const char* What;
  int32_t Width, Height;
  std::function<uint32_t(int32_t x, int32_t row)> Texel;  // row 0 at the bottom
  std::vector<TSpan> Opaque, Blended;
  int32_t OpaqueBottomRows, OpaqueTopRows;
};

TEST(PreparedPictureSpans, AreFoundFromTheLayersTexels) {
  const SpanCase cases[] = {
      {"nothing", 40, 20, [](int32_t, int32_t) { return kNothing; }, {}, {}, 0, 0},
      {"all opaque: two bands joined into one span", 40, 20, [](int32_t, int32_t) { return kOpaque; },
       {{0, 40, 0, 20}}, {}, 20, 0},
      {"a short gap stays inside the span, a long one parts two", 60, 16,
       [](int32_t x, int32_t) { return (x < 5 || (x >= 10 && x < 15) || (x >= 30 && x < 35)) ? kFaint : kNothing; },
       {}, {{0, 15, 0, 16}, {30, 35, 0, 16}}, 0, 0},
      {"an opaque run narrower than 16 columns is blended with its neighbours", 30, 16,
       [](int32_t x, int32_t) { return x >= 10 && x < 20 ? kOpaque : kFaint; }, {}, {{0, 30, 0, 16}}, 0, 0},
      {"a wide opaque run between faint edges", 35, 16,
       [](int32_t x, int32_t) { return x >= 5 && x < 30 ? kOpaque : kFaint; }, {{5, 30, 0, 16}},
       {{0, 5, 0, 16}, {30, 35, 0, 16}}, 0, 0},
      {"opaque rows at the bottom and the top, nothing between", 24, 40,
       [](int32_t, int32_t row) { return row < 4 || row >= 32 ? kOpaque : kNothing; }, {{0, 24, 32, 40}},
       {{0, 24, 0, 16}}, 4, 8},
  };
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<uint32_t> texels;
    for (int32_t row = 0; row < c.Height; ++row) {
      for (int32_t x = 0; x < c.Width; ++x) texels.push_back(c.Texel(x, row));
    }
    TPreparedPicture prepared;
    prepared.OpaqueSpans = {{1, 2, 3, 4}};  // what an earlier layer left is replaced
    GL2DPreparedPictures::FindSpans(texels, c.Width, c.Height, prepared);
    EXPECT_EQ(Spans(prepared.OpaqueSpans), Spans(c.Opaque));
    EXPECT_EQ(Spans(prepared.BlendedSpans), Spans(c.Blended));
    EXPECT_EQ(prepared.OpaqueBottomRows, c.OpaqueBottomRows);
    EXPECT_EQ(prepared.OpaqueTopRows, c.OpaqueTopRows);
  }
}

}  // namespace
