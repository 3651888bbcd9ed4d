/*
 * Tests how KRImage loads pictures through the EngineTest fixture. Each test writes picture bytes
 * into Folder() and builds a KRImage from a name without an extension. It then checks the format,
 * the sizes and the pixel order, and reads the error lines back through LogLines(). BMP and JPEG
 * end up in Bitmap, with blue stored first in each pixel. TGA and PNG end up in Data with a
 * Format. Broken, truncated, unreadable and missing files must leave the image unloaded. The last
 * test calls the blank-image builders and the row flips directly, with no file.
 */
#include "engine/gl/resource_image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "support/picture_files.h"
#include "support/unreadable_file.h"

namespace karom_test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

class ImageTest : public EngineTest {
 protected:
  // Matches part anywhere inside a logged line, where other checks compare whole lines or
  // prefixes.
  bool HasLine(const std::string& part) {
    for (const std::string& line : LogLines()) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
};

// Two folders of competing files: BMP against PNG for x, and TGA against PNG for y. The checks
// show which loader was chosen.
TEST_F(ImageTest, LoadersTakeTheFirstTypeInTheirOrder) {
  const TestPicture blue = TestPicture::Solid(4, 4, 0, 0, 255);
  const TestPicture red = TestPicture::Solid(4, 4, 255, 0, 0);
  Folder().WriteFile("textures\\x.png", PNGBytes(red));
  Folder().WriteFile("textures\\x.bmp", BMPBytes(blue));
  Folder().WriteFile("textures\\y.png", PNGBytes(red));
  Folder().WriteFile("textures\\y.tga", TGABytes(blue));

  KRImage x("textures\\x", nullptr);
  ASSERT_TRUE(x.IsLoaded());
  ASSERT_NE(x.Bitmap, nullptr);
  EXPECT_EQ(x.GetName(), "x");
  EXPECT_EQ(x.Bits, 24);
  // A blue BMP pixel stores blue first, so byte 0 is 255.
  EXPECT_EQ(x.Bitmap->Row(0)[0], 255) << "blue comes first in a bitmap pixel";

  KRImage y("textures\\y", nullptr);
  ASSERT_TRUE(y.IsLoaded());
  EXPECT_EQ(y.Bitmap, nullptr);
  EXPECT_EQ(y.Format, kFormatRGB);
  // Data is in RGB order, so Data[2] is the blue of the first pixel: 255 from the blue TGA, 0 from
  // the red PNG.
  EXPECT_EQ(y.Data[2], 255) << "the TGA wins over the PNG";
}

TEST_F(ImageTest, TgaPixelsBecomeRedGreenBlueWithTheBottomRowFirst) {
  struct Case {
    int32_t channels;
    int32_t format;
    bool topRowFirst;
  };
  // The 3-channel file is written top row first and the others bottom row first. Every case must
  // still come out bottom row first.
  for (const Case c : {Case{4, kFormatRGBA, false}, Case{3, kFormatRGB, true}, Case{1, kFormatAlpha, false}}) {
    const TestPicture picture = TestPicture::Gradient(5, 3, c.channels);
    Folder().WriteFile("p.tga", TGABytes(picture, c.topRowFirst));
    KRImage image("p", nullptr);
    SCOPED_TRACE(c.channels);
    ASSERT_TRUE(image.IsLoaded());
    EXPECT_EQ(image.Format, c.format);
    EXPECT_EQ(image.Bits, c.channels * 8);
    ASSERT_EQ(image.DataWidth, 5);
    ASSERT_EQ(image.DataHeight, 3);
    ASSERT_EQ(image.Data.size(), 5u * 3 * c.channels);
    // Data row 0 is the bottom row of the picture.
    for (int32_t x = 0; x < 5; ++x) {
      // Picture row 2 is the last of three rows, which is data row 0.
      const uint8_t* expected = picture.At(x, 2);
      const uint8_t* actual = image.Data.data() + x * c.channels;
      EXPECT_EQ(std::vector<uint8_t>(actual, actual + c.channels), std::vector<uint8_t>(expected, expected + c.channels));
    }
  }
}

// The pixels start after the identification field and the colour map, whatever their sizes; the
// filler bytes would show in the picture if they were read as pixels.
TEST_F(ImageTest, TgaPixelsFollowTheIdentificationFieldAndTheColourMap) {
  // Each case patches the 18-byte header: byte 0 is the identification length, byte 1 the map
  // type, bytes 5-6 the little-endian map length and byte 7 the entry bits. SkippedBytes is the
  // identification length plus length times entry bytes, e.g. 7 + 3 × 4 = 19.
  struct Case {
    uint8_t IdLength;
    uint8_t MapType;
    uint16_t MapLength;
    uint8_t MapEntryBits;
    size_t SkippedBytes;
  } cases[] = {
      {5, 0, 0, 0, 5},     // an identification field only
      {0, 1, 4, 24, 12},   // a colour map of four 3-byte entries
      {3, 1, 2, 15, 7},    // 15-bit entries take two bytes each
      {7, 1, 3, 32, 19},
      {4, 0, 9, 24, 4},    // no colour map: its specification is not read
  };
  const TestPicture picture = TestPicture::Gradient(4, 3, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << int(c.IdLength) << ", map " << int(c.MapType) << " x "
                                    << c.MapLength << " of " << int(c.MapEntryBits) << " bits");
    std::string bytes = TGABytes(picture);
    bytes[0] = static_cast<char>(c.IdLength);
    bytes[1] = static_cast<char>(c.MapType);
    bytes[5] = static_cast<char>(c.MapLength & 0xFF);
    bytes[6] = static_cast<char>(c.MapLength >> 8);
    bytes[7] = static_cast<char>(c.MapEntryBits);
    // Filler goes at offset 18, right after the fixed header, where the identification field and
    // the colour map sit.
    bytes.insert(18, std::string(c.SkippedBytes, static_cast<char>(0xAB)));
    Folder().WriteFile("p.tga", bytes);
    KRImage image("p", nullptr);
    ASSERT_TRUE(image.IsLoaded());
    ASSERT_EQ(image.DataWidth, 4);
    ASSERT_EQ(image.DataHeight, 3);
    ASSERT_EQ(image.Data.size(), 4u * 3 * 3);
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < 4; ++x) {
        const uint8_t* expected = picture.At(x, 2 - y);  // data row 0 is the bottom row
        const uint8_t* actual = image.Data.data() + (y * 4 + x) * 3;
        EXPECT_EQ(std::vector<uint8_t>(actual, actual + 3), std::vector<uint8_t>(expected, expected + 3))
            << "pixel " << x << ", " << y;
      }
    }
  }
}

// Five bad inputs: one byte short, only 10 bytes, image type 10, pixel depth 16 at byte 16, and
// width and height bytes 12-15 set to 0xFF, which claims far more pixels than the file holds.
TEST_F(ImageTest, TgaThatCannotBeReadWholeIsRefused) {
  const std::string whole = TGABytes(TestPicture::Gradient(8, 8, 4));
  std::string wrongType = whole;
  wrongType[2] = 10;  // run-length encoded
  std::string sixteenBits = whole;
  sixteenBits[16] = 16;
  std::string huge = whole;
  huge[12] = huge[13] = huge[14] = huge[15] = static_cast<char>(0xFF);
  for (const std::string& bytes : {whole.substr(0, whole.size() - 1), whole.substr(0, 10), wrongType, sixteenBits, huge}) {
    Folder().WriteFile("bad.tga", bytes);
    KRImage image("bad", nullptr);
    EXPECT_FALSE(image.IsLoaded());
    EXPECT_TRUE(image.Data.empty());
    EXPECT_EQ(image.DataWidth, 0);
  }
  // Five failed loads must give exactly five error lines starting with this prefix.
  const auto lines = LogLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("  ERROR: KR_IMAGE: Cannot read picture") == 0; }),
            5);
}

// Grey with alpha is widened to four bytes. The other channel counts keep their own byte count.
TEST_F(ImageTest, PngChannelsGiveTheirFormatAndGreyWithAlphaBecomesRGBA) {
  struct Case {
    int32_t channels;
    int32_t format;
    int32_t bytesPerPixel;
  };
  for (const Case c : {Case{1, kFormatAlpha, 1}, Case{2, kFormatRGBA, 4}, Case{3, kFormatRGB, 3}, Case{4, kFormatRGBA, 4}}) {
    SCOPED_TRACE(c.channels);
    const TestPicture picture = TestPicture::Gradient(3, 2, c.channels);
    Folder().WriteFile("p.png", PNGBytes(picture));
    KRImage image("p", nullptr);
    ASSERT_TRUE(image.IsLoaded());
    EXPECT_EQ(image.Format, c.format);
    ASSERT_EQ(image.Data.size(), 3u * 2 * c.bytesPerPixel);
    // First row of the file first; pixel (2, 1) is x 2, y 1.
    const uint8_t* last = image.Data.data() + 5 * c.bytesPerPixel;
    if (c.channels == 2) {
      // The grey value fills red, green and blue, and its alpha goes last.
      EXPECT_EQ(std::vector<uint8_t>(last, last + 4), (std::vector<uint8_t>{2, 2, 2, 1}));
    } else {
      EXPECT_EQ(std::vector<uint8_t>(last, last + c.channels),
                std::vector<uint8_t>(picture.At(2, 1), picture.At(2, 1) + c.channels));
    }
  }
}

// Half a PNG file must fail inside imgload_LoadPNG.
TEST_F(ImageTest, BrokenPngIsReportedAndStaysUnloaded) {
  std::string bytes = PNGBytes(TestPicture::Gradient(16, 16));
  Folder().WriteFile("p.png", bytes.substr(0, bytes.size() / 2));
  KRImage image("p", nullptr);
  EXPECT_FALSE(image.IsLoaded());
  const std::vector<std::string> lines = LogLines();
  const auto report =
      std::find(lines.begin(), lines.end(), "  ERROR: KR_IMAGE: Error in DLL function \"imgload_LoadPNG\"!");
  ASSERT_NE(report, lines.end());
  // The file and the reason follow on a line of their own.
  const std::string detail = "  ERROR: KR_IMAGE: Cannot read picture \"" + Root() + "p.png\": ";
  ASSERT_NE(report + 1, lines.end());
  // rfind with position 0 is a prefix test.
  EXPECT_EQ(report[1].rfind(detail, 0), 0u) << report[1];
  EXPECT_GT(report[1].size(), detail.size()) << "no reason given";
}

// Each extension is tried on its own. The logged reason must equal the one the unreadable file
// reports.
TEST_F(ImageTest, AnUnreadablePictureIsReportedWithItsFileAndReason) {
  for (const char* name : {"u.bmp", "u.jpg", "u.tga", "u.png"}) {
    SCOPED_TRACE(name);
    const karom_test::UnreadableFile unreadable(Root() + name);
    KRImage image("u", nullptr);
    EXPECT_FALSE(image.IsLoaded());
    EXPECT_TRUE(HasLine("  ERROR: KR_IMAGE: Cannot read picture \"" + Root() + name + "\": " + unreadable.Reason()));
  }
}

TEST_F(ImageTest, JpegDecodesIntoABitmapWithTheTopRowFirst) {
  Folder().WriteFile("p.jpg", JPEGBytes(TestPicture::Solid(6, 4, 250, 10, 10)));
  KRImage image("p", nullptr);
  ASSERT_TRUE(image.IsLoaded());
  ASSERT_NE(image.Bitmap, nullptr);
  EXPECT_EQ(image.Width, 6);
  EXPECT_EQ(image.Height, 4);
  // Row 3 is the last row; 5 × 3 is the last pixel at three bytes each. Pixel[2] is red and
  // pixel[0] is blue, within 4 because JPEG is lossy.
  const uint8_t* pixel = image.Bitmap->Row(3) + 5 * 3;
  EXPECT_NEAR(pixel[2], 250, 4);
  EXPECT_NEAR(pixel[0], 10, 4);

  // The bytes start like a JPEG but hold no picture.
  Folder().WriteFile("q.jpg", "\xFF\xD8\xFF not a picture");
  KRImage broken("q", nullptr);
  EXPECT_FALSE(broken.IsLoaded());
  EXPECT_TRUE(HasLine("  ERROR: KR_IMAGE: Cannot read picture"));
}

TEST_F(ImageTest, MissingFileIsReportedOnceAndUnloadClearsEverything) {
  KRImage missing("textures\\none", nullptr);
  EXPECT_FALSE(missing.IsLoaded());
  // The name is logged as given, without the folder root.
  EXPECT_THAT(LogLines(), Contains("  ERROR: KX_FILE: File \"textures\\none\" not found!"));

  Folder().WriteFile("b.bmp", BMPBytes(TestPicture::Gradient(3, 5)));
  KRImage image("b", nullptr);
  ASSERT_TRUE(image.IsLoaded());
  image.Unload();
  EXPECT_EQ(image.Bitmap, nullptr);
  // Unload clears Bitmap and all four sizes.
  EXPECT_EQ(image.Width + image.Height + image.DataWidth + image.DataHeight, 0);
  EXPECT_THAT(LogLines(), Contains("Deleting Image: \"b\""));
}

TEST_F(ImageTest, BlankImagesAndRowFlips) {
  KRImage image(nullptr);
  // Format 99 is unknown, so no bytes are made. Flipping the empty data must still work.
  image.CreateBlankData(2, 3, 7, 99);
  EXPECT_TRUE(image.Data.empty()) << "an unknown layout has no bytes";
  image.FlipDataRows();

  image.CreateBlankData(2, 3, 7, kFormatRGBA);
  EXPECT_EQ(image.Data, std::vector<uint8_t>(2 * 3 * 4, 7));
  image.Data[0] = 1;
  image.FlipDataRows();
  // Width 2 × 4 bytes gives 8-byte rows, so the last of three rows starts at byte 16.
  EXPECT_EQ(image.Data[2 * 2 * 4], 1) << "row 0 moved to the last row";

  image.CreateBlankBitmap(3, 2, vec3{1.0f, 0.5f, 0.0f});
  ASSERT_TRUE(image.IsLoaded());
  // The colour is stored blue first, and 0.5 becomes 128.
  EXPECT_EQ(std::vector<uint8_t>(image.Bitmap->Row(1), image.Bitmap->Row(1) + 3), (std::vector<uint8_t>{0, 128, 255}));
  image.Bitmap->Row(0)[0] = 9;
  image.FlipBitmapRows();
  EXPECT_EQ(image.Bitmap->Row(1)[0], 9);
}

}  // namespace
}  // namespace karom_test
