#pragma once
// Picture readers: BMP, JPEG, PNG and uncompressed TGA, decoded from bytes in memory. The bytes
// are untrusted: a reader either returns a whole picture or fails with a reason, and never reads
// or writes outside its buffers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The largest side accepted by the readers; pictures beyond it are refused rather than allocated.
inline constexpr int32_t kMaxPictureSide = 8192;

// Tightly packed rows, the first row of the picture first.
struct DecodedPicture {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Channels = 0;  // 1 grey or alpha, 3 colour, 4 colour with alpha
  std::vector<uint8_t> Pixels;
};

// 24-bit rows in blue-green-red order.
bool DecodeBMP(const uint8_t* data, size_t size, DecodedPicture& out, std::string& error);
// 24-bit rows in blue-green-red order.
bool DecodeJPEG(const uint8_t* data, size_t size, DecodedPicture& out, std::string& error);
// Channels 1, 3 or 4 in red-green-blue(-alpha) order; grey with alpha becomes red-green-blue-alpha.
bool DecodePNG(const uint8_t* data, size_t size, DecodedPicture& out, std::string& error);

// TGA: rows as stored in the file (bottom row first unless the header says otherwise), with blue
// and red exchanged into red-green-blue(-alpha) order. Bits is 8, 24 or 32.
struct DecodedTGA {
  DecodedPicture Picture;
  int32_t Bits = 0;
  bool TopRowFirst = false;
};
bool DecodeTGA(const uint8_t* data, size_t size, DecodedTGA& out, std::string& error);

}  // namespace platform
