#pragma once
// A picture in memory: a 24-bit bitmap (BMP and JPEG files, blank bitmaps) or raw bytes with a
// channel layout (TGA and PNG files, blank data), loaded by base name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/kex_constant.h"
#include "engine/services/resource_main.h"

namespace platform {
struct DecodedPicture;
}

// Pixel layouts of raw image and texture data.
enum PixelFormat : int32_t { kFormatRGB = 0, kFormatRGBA = 1, kFormatAlpha = 2 };

// A 24-bit bitmap: rows without padding, row 0 first, blue-green-red pixels.
struct TBitmap24 {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Pixels;

  TBitmap24() = default;
  TBitmap24(int32_t width, int32_t height);
  uint8_t* Row(int32_t y) { return Pixels.data() + static_cast<size_t>(y) * Width * 3; }
  const uint8_t* Row(int32_t y) const { return Pixels.data() + static_cast<size_t>(y) * Width * 3; }
  void Fill(uint8_t blue, uint8_t green, uint8_t red);
  // Copies source unscaled with its top-left corner at (x, y), clipped to this bitmap.
  void Draw(const TBitmap24& source, int32_t x, int32_t y);
};

class KRImage : public KEXResource {
 public:
  static constexpr const char* kDefaultName = "RESOURCE IMAGE";

  explicit KRImage(KEXObject* parent);
  KRImage(const std::string& fileName, KEXObject* parent);
  ~KRImage() override;

  void Load(const std::string& name) override;
  void Unload() override;

  void CreateBlankBitmap(int32_t width, int32_t height, const vec3& color);
  void CreateBlankData(int32_t dataWidth, int32_t dataHeight, uint8_t fill, int32_t format);
  void FlipBitmapRows();
  void FlipDataRows();

  // Bytes per pixel of a layout; 0 for an unknown one.
  static int32_t BytesPerPixel(int32_t format);

  std::unique_ptr<TBitmap24> Bitmap;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Bits = 0;
  int32_t Format = kFormatRGB;
  int32_t DataWidth = 0;
  int32_t DataHeight = 0;
  std::vector<uint8_t> Data;

 private:
  bool LoadBMP(const std::string& path);
  bool LoadJPEG(const std::string& path);
  // BMP and JPEG both decode to 24-bit rows kept in Bitmap.
  using Decoder24 = bool (*)(const uint8_t*, size_t, platform::DecodedPicture&, std::string&);
  bool LoadBitmap24(const std::string& path, Decoder24 decode);
  bool LoadTGA(const std::string& path);
  bool LoadPNG(const std::string& path);
  bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);
  void ReportUnreadable(const std::string& path, const std::string& reason);
};
