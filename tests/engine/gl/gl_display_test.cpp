/*
 * Tests the sizing helpers: FitPicture places a uniformly scaled, centred picture inside a
 * drawable, and FitWindowSize limits window sides to a screen size.
 */
#include "engine/gl/gl_display.h"

#include <gtest/gtest.h>

namespace {

// The picture keeps the 640 × 480 shape. For 1280 × 720 the height gives a width of 960 and left
// (1280 - 960) / 2 = 160. Limit 16384 caps the width to 16384 × 12288, centred at 41808, 43856.
TEST(FitPictureTest, TheVirtualScreenFillsTheDrawableUniformlyAndCentred) {
  const struct {
    int32_t Width, Height, Limit;
    TPictureRect Expected;
  } cases[] = {
      {640, 480, 0, {0, 0, 640, 480}},           // one to one
      {800, 600, 0, {0, 0, 800, 600}},
      {1280, 720, 0, {160, 0, 960, 720}},        // bars left and right
      {1920, 1080, 0, {240, 0, 1440, 1080}},
      {1280, 1024, 0, {0, 32, 1280, 960}},       // bars above and below
      {2560, 1600, 0, {213, 0, 2133, 1600}},     // HiDPI drawable of a 1280 x 800 window
      {933, 700, 0, {0, 0, 933, 700}},           // rounding keeps it inside
      {100000, 100000, 16384, {41808, 43856, 16384, 12288}},  // the driver's limit
      {0, 0, 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const TPictureRect picture = FitPicture(c.Width, c.Height, c.Limit);
    EXPECT_EQ(picture, c.Expected) << c.Width << " x " << c.Height << ": got " << picture.Left << ", "
                                   << picture.Top << ", " << picture.Width << " x " << picture.Height;
    EXPECT_LE(picture.Left + picture.Width, c.Width);
    EXPECT_LE(picture.Top + picture.Height, c.Height);
  }
}

TEST(FitWindowSizeTest, OnlyTooLargeSidesAreLimited) {
  int32_t width = 100000;
  int32_t height = 300;
  // Only a side above the screen size is cut, and the return says whether anything changed; a zero
  // screen size limits nothing.
  EXPECT_TRUE(FitWindowSize(width, height, 1280, 1024));
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 300);
  width = 800;
  height = 600;
  EXPECT_FALSE(FitWindowSize(width, height, 1280, 1024));
  EXPECT_EQ(width, 800);
  EXPECT_FALSE(FitWindowSize(width, height, 0, 0)) << "an unknown screen limits nothing";
}

}  // namespace
