/*
 * Loads pictures into KRImage by base name, trying BMP, JPEG, TGA and PNG files in that order, and
 * builds blank pictures. BMP and JPEG decode through LoadBitmap24 into a TBitmap24 and set Width,
 * Height and Bits. TGA and PNG decode into the raw Data buffer with DataWidth, DataHeight and
 * Format. Each load and blank builder starts with Unload, so Bitmap and Data never keep a previous
 * picture. Read and decode failures are reported through the engine and leave Unloaded set.
 */
#include "engine/gl/resource_image.h"

#include <algorithm>
#include <iterator>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/services/file_file.h"
#include "engine/services/kex_convert.h"
#include "platform/platform_image.h"

namespace {

KEXEngine* Engine() { return KEXEngine::Current(); }

// Swaps row top with row rows-1-top in place, moving inward. Example: 5 rows swap 0 with 4 and 1
// with 3, and row 2 stays. rows is first cut to the whole rows the buffer holds, so a short buffer
// is never read past its end.
void ReverseRows(std::vector<uint8_t>& bytes, size_t rowBytes, size_t rows) {
  // A zero row width would divide by zero in the clamp below.
  if (rowBytes == 0) return;
  rows = std::min(rows, bytes.size() / rowBytes);
  for (size_t top = 0, bottom = rows; top + 1 < bottom; ++top) {
    --bottom;
    std::swap_ranges(bytes.begin() + top * rowBytes, bytes.begin() + (top + 1) * rowBytes,
                     bytes.begin() + bottom * rowBytes);
  }
}

}  // namespace

// ---- TBitmap24 --------------------------------------------------------------------------------

TBitmap24::TBitmap24(int32_t width, int32_t height)
    : Width(std::max(width, 0)), Height(std::max(height, 0)),
      Pixels(static_cast<size_t>(Width) * Height * 3, 0) {}

void TBitmap24::Fill(uint8_t blue, uint8_t green, uint8_t red) {
  // The loop stops before a trailing partial pixel, so a size that is not a multiple of 3 leaves
  // the last bytes untouched.
  for (size_t i = 0; i + 2 < Pixels.size(); i += 3) {
    Pixels[i] = blue;
    Pixels[i + 1] = green;
    Pixels[i + 2] = red;
  }
}

// Clips the column span once and each row against both bitmaps. Example: a 4-wide source at x=-1
// on a 10-wide bitmap gives left=0 and right=3, so source columns 1 to 3 land on columns 0 to 2,
// starting at source byte 3.
void TBitmap24::Draw(const TBitmap24& source, int32_t x, int32_t y) {
  const int32_t left = std::max(x, 0);
  const int32_t right = std::min(x + source.Width, Width);
  // No horizontal overlap, as with a source lying wholly left or right of this bitmap.
  if (left >= right) return;
  for (int32_t row = std::max(y, 0); row < std::min(y + source.Height, Height); ++row) {
    const uint8_t* from = source.Row(row - y) + static_cast<size_t>(left - x) * 3;
    std::copy(from, from + static_cast<size_t>(right - left) * 3, Row(row) + static_cast<size_t>(left) * 3);
  }
}

// ---- KRImage ----------------------------------------------------------------------------------

KRImage::KRImage(KEXObject* parent) : KEXResource(parent, kDefaultName) { InitHook(); }

KRImage::KRImage(const std::string& fileName, KEXObject* parent) : KEXResource(parent, kDefaultName) {
  if (!fileName.empty()) Load(fileName);
  InitHook();
}

KRImage::~KRImage() { Unload(); }

int32_t KRImage::BytesPerPixel(int32_t format) {
  switch (format) {
    case kFormatRGB: return 3;
    case kFormatRGBA: return 4;
    case kFormatAlpha: return 1;
    default: return 0;
  }
}

void KRImage::Load(const std::string& name) {
  Unload();
  Settings.Name = name;
  // Only a still-default name is replaced, so a name set before loading survives.
  if (GetName() == kDefaultName) SetName(KEXFileSystem::ExtractName(name));
  Engine()->Console->AddLine("Creating Image: \"" + GetName() + "\"");

  // Candidate paths are the file system root, the base name, a dot and an extension. The first
  // file that exists is used, even if it then fails to decode.
  const std::string base = Engine()->FileSystem->Path.Root + name + ".";
  struct Loader {
    const char* extension;
    bool (KRImage::*load)(const std::string&);
  };
  for (const Loader& loader : {Loader{"bmp", &KRImage::LoadBMP}, Loader{"jpg", &KRImage::LoadJPEG},
                               Loader{"tga", &KRImage::LoadTGA}, Loader{"png", &KRImage::LoadPNG}}) {
    const std::string path = base + loader.extension;
    if (!Engine()->FileSystem->FileExists(path, false)) continue;
    (this->*loader.load)(path);
    return;
  }
  // Reached only when none of the four candidate files exists.
  Engine()->ReportError("KX_FILE", "File \"" + name + "\" not found!");
}

bool KRImage::ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::string error;
  if (KEXFileSystem::ReadWholeFile(path, bytes, error)) return true;
  ReportUnreadable(path, error);
  return false;
}

void KRImage::ReportUnreadable(const std::string& path, const std::string& reason) {
  Engine()->ReportError("KR_IMAGE", "Cannot read picture \"" + path + "\": " + reason);
}

bool KRImage::LoadBMP(const std::string& path) { return LoadBitmap24(path, platform::DecodeBMP); }

bool KRImage::LoadJPEG(const std::string& path) { return LoadBitmap24(path, platform::DecodeJPEG); }

bool KRImage::LoadBitmap24(const std::string& path, Decoder24 decode) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  platform::DecodedPicture picture;
  std::string error;
  if (!decode(bytes.data(), bytes.size(), picture, error)) {
    ReportUnreadable(path, error);
    return false;
  }
  Bitmap = std::make_unique<TBitmap24>();
  Bitmap->Width = picture.Width;
  Bitmap->Height = picture.Height;
  Bitmap->Pixels = std::move(picture.Pixels);
  Width = picture.Width;
  Height = picture.Height;
  Bits = 24;
  Unloaded = false;
  return true;
}

bool KRImage::LoadTGA(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  platform::DecodedTGA tga;
  std::string error;
  if (!platform::DecodeTGA(bytes.data(), bytes.size(), tga, error)) {
    ReportUnreadable(path, error);
    return false;
  }
  DataWidth = tga.Picture.Width;
  DataHeight = tga.Picture.Height;
  Bits = tga.Bits;
  // 8 bits map to alpha only, 24 to RGB, and any other depth to RGBA.
  Format = tga.Bits == 8 ? kFormatAlpha : (tga.Bits == 24 ? kFormatRGB : kFormatRGBA);
  Data = std::move(tga.Picture.Pixels);
  // Data leaves the reader bottom row first, ready for GL; the header says how the file stores them.
  if (tga.TopRowFirst) FlipDataRows();
  Unloaded = false;
  return true;
}

bool KRImage::LoadPNG(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  platform::DecodedPicture picture;
  std::string error;
  if (!platform::DecodePNG(bytes.data(), bytes.size(), picture, error)) {
    // PNG failures carry their own message pair instead of going through ReportUnreadable.
    Engine()->ReportError("KR_IMAGE", "Error in DLL function \"imgload_LoadPNG\"!",
                          "Cannot read picture \"" + path + "\": " + error);
    return false;
  }
  DataWidth = picture.Width;
  DataHeight = picture.Height;
  // 1 channel is alpha only, 3 is RGB, and any other count is RGBA.
  Format = picture.Channels == 1 ? kFormatAlpha : (picture.Channels == 3 ? kFormatRGB : kFormatRGBA);
  Data = std::move(picture.Pixels);
  Unloaded = false;
  return true;
}

void KRImage::Unload() {
  // Logs only for an image that was loaded and renamed, and only while an engine is current.
  if (!Unloaded && GetName() != kDefaultName && Engine() != nullptr) {
    Engine()->Console->AddLine("Deleting Image: \"" + GetName() + "\"");
  }
  Unloaded = true;
  Data.clear();
  Data.shrink_to_fit();
  Bitmap.reset();
  DataWidth = DataHeight = Width = Height = 0;
}

void KRImage::CreateBlankBitmap(int32_t width, int32_t height, const vec3& color) {
  Unload();
  Bitmap = std::make_unique<TBitmap24>(width, height);
  Width = Bitmap->Width;
  Height = Bitmap->Height;
  Bits = 24;
  const int32_t packed = KEXConvert::ColorToRGB(color);
  // Bits 16 to 23 of the packed value go to the first (blue) byte, bits 8 to 15 to green and bits
  // 0 to 7 to red. Example: 0x102030 fills every pixel with 0x10, 0x20, 0x30.
  Bitmap->Fill(static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed));
  Unloaded = false;
  InitHook();
}

void KRImage::CreateBlankData(int32_t dataWidth, int32_t dataHeight, uint8_t fill, int32_t format) {
  Unload();
  DataWidth = std::max(dataWidth, 0);
  DataHeight = std::max(dataHeight, 0);
  Format = format;
  // An unknown format has 0 bytes per pixel, so Data stays empty whatever the size.
  Data.assign(static_cast<size_t>(DataWidth) * DataHeight * BytesPerPixel(format), fill);
}

void KRImage::FlipBitmapRows() {
  // Height goes in as the row count, and ReverseRows cuts it to the rows Pixels holds.
  if (Bitmap) ReverseRows(Bitmap->Pixels, static_cast<size_t>(Bitmap->Width) * 3, Bitmap->Height);
}

void KRImage::FlipDataRows() {
  const int32_t bytes = BytesPerPixel(Format);
  // An unknown Format falls back to 3-byte pixels for the row width.
  ReverseRows(Data, static_cast<size_t>(DataWidth) * (bytes > 0 ? bytes : 3), DataHeight);
}
