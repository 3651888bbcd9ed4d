/*
 * Builds TestPicture pixel buffers and encodes them in memory as TGA, BMP, JPEG or PNG bytes, so
 * that tests can hand the engine's readers files whose every pixel they know. Each encoder reads
 * pixels through TestPicture::At, so Pixels must hold Width × Height × Channels bytes, row by row
 * from the top.
 */
#pragma once
// Test support: writes small picture files of every type the engine reads.
// Pixels are given as rows, top row first, red-green-blue(-alpha) per pixel.
#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace karom_test {

// Pixels are row-major and interleaved, Channels bytes per pixel.
struct TestPicture {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Channels = 3;
  std::vector<uint8_t> Pixels;

  // A picture whose pixel (x, y) holds (x, y, 255 - x) (alpha 200 when there is one), all mod 256.
  static TestPicture Gradient(int32_t width, int32_t height, int32_t channels = 3) {
    TestPicture picture{width, height, channels, {}};
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        // Only the first `channels` of these four values are kept, so one channel stores just x.
        // The casts wrap: at x = 300 the red is 44 and the blue is 255 - 300 = -45, stored as 211.
        const uint8_t values[4] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(255 - x),
                                   200};
        picture.Pixels.insert(picture.Pixels.end(), values, values + channels);
      }
    }
    return picture;
  }
  // Every pixel the same colour.
  static TestPicture Solid(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b) {
    TestPicture picture{width, height, 3, {}};
    for (int32_t i = 0; i < width * height; ++i) picture.Pixels.insert(picture.Pixels.end(), {r, g, b});
    return picture;
  }
  // Byte offset (y × Width + x) × Channels, computed in size_t so that large pictures do not
  // overflow int.
  const uint8_t* At(int32_t x, int32_t y) const { return Pixels.data() + (static_cast<size_t>(y) * Width + x) * Channels; }
};

// Little-endian: low byte first, as TGA and BMP store their numbers.
inline void Append16(std::string& bytes, uint32_t value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>((value >> 8) & 0xFF);
}

inline void Append32(std::string& bytes, uint32_t value) {
  // Low half first, so the four bytes also come out little-endian.
  Append16(bytes, value & 0xFFFF);
  Append16(bytes, value >> 16);
}

// Uncompressed TGA (8, 24 or 32 bits); rows stored bottom row first unless topRowFirst.
inline std::string TGABytes(const TestPicture& picture, bool topRowFirst = false) {
  std::string bytes(2, '\0');
  // TGA image type 3 is uncompressed grey and type 2 is uncompressed true-colour.
  bytes += static_cast<char>(picture.Channels == 1 ? 3 : 2);
  bytes += std::string(9, '\0');
  Append16(bytes, picture.Width);
  Append16(bytes, picture.Height);
  bytes += static_cast<char>(picture.Channels * 8);
  // Bit 0x20 marks the top-left origin; the low bits give the alpha depth, 8 bits for four
  // channels.
  bytes += static_cast<char>((topRowFirst ? 0x20 : 0) | (picture.Channels == 4 ? 8 : 0));
  for (int32_t row = 0; row < picture.Height; ++row) {
    // Bottom row first: for Height 3 the rows go out as y = 2, 1, 0.
    const int32_t y = topRowFirst ? row : picture.Height - 1 - row;
    for (int32_t x = 0; x < picture.Width; ++x) {
      const uint8_t* p = picture.At(x, y);
      if (picture.Channels == 1) {
        bytes += static_cast<char>(p[0]);
      } else {
        // TGA keeps colour as blue, green, red, then alpha.
        bytes += static_cast<char>(p[2]);
        bytes += static_cast<char>(p[1]);
        bytes += static_cast<char>(p[0]);
        if (picture.Channels == 4) bytes += static_cast<char>(p[3]);
      }
    }
  }
  return bytes;
}

// 24-bit BMP, rows bottom first and padded to four bytes.
inline std::string BMPBytes(const TestPicture& picture) {
  // Each row is rounded up to a multiple of four: Width 5 gives 15 bytes, padded to 16.
  const uint32_t rowBytes = (picture.Width * 3 + 3) & ~3u;
  const uint32_t pixelBytes = rowBytes * picture.Height;
  std::string bytes = "BM";
  // 54 bytes of headers (14 for the file, 40 for the info header) come before the pixels.
  Append32(bytes, 54 + pixelBytes);
  Append32(bytes, 0);
  Append32(bytes, 54);
  Append32(bytes, 40);
  Append32(bytes, picture.Width);
  Append32(bytes, picture.Height);
  Append16(bytes, 1);
  Append16(bytes, 24);
  // Compression, image size, two resolutions and two palette counts, all zero.
  for (int i = 0; i < 6; ++i) Append32(bytes, 0);
  for (int32_t y = picture.Height - 1; y >= 0; --y) {
    for (int32_t x = 0; x < picture.Width; ++x) {
      const uint8_t* p = picture.At(x, y);
      bytes += static_cast<char>(p[2]);
      bytes += static_cast<char>(p[1]);
      bytes += static_cast<char>(p[0]);
    }
    // Pads the row with zeros to rowBytes.
    bytes += std::string(rowBytes - picture.Width * 3, '\0');
  }
  return bytes;
}

// Baseline JPEG at the best quality (colours come back within a few steps).
inline std::string JPEGBytes(const TestPicture& picture) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output buffer itself; it is copied into the string before the compressor
  // is destroyed and then released with free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = picture.Width;
  info.image_height = picture.Height;
  // The encoder reads three bytes per pixel, so the picture must have three channels.
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // Scanlines go top row first, matching the picture's row order.
    JSAMPROW row = const_cast<uint8_t*>(picture.At(0, info.next_scanline));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  std::string bytes(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return bytes;
}

// PNG of colour type grey (1 channel), grey with alpha (2), colour (3) or colour with alpha (4).
inline std::string PNGBytes(const TestPicture& picture) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::string bytes;
  png_set_write_fn(
      png, &bytes,
      [](png_structp p, png_bytep data, png_size_t length) {
        // The write callback appends each chunk to the string passed in as the I/O pointer.
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), length);
      },
      nullptr);
  // Indexed by Channels, so the unused entry 0 lets 1 to 4 map straight to a colour type.
  static constexpr int kColorTypes[] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                        PNG_COLOR_TYPE_RGB_ALPHA};
  png_set_IHDR(png, info, picture.Width, picture.Height, 8, kColorTypes[picture.Channels], PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < picture.Height; ++y) png_write_row(png, const_cast<uint8_t*>(picture.At(0, y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

}  // namespace karom_test
