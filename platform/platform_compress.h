#pragma once
// Compressing bytes (zlib's deflate) and the CRC-32 that checks them.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Compresses `size` bytes into `out` (its storage kept and grown as needed); false on failure.
bool Compress(const uint8_t* data, size_t size, std::vector<uint8_t>& out);
// Inflates compressed bytes that must come out as exactly `expected` bytes into `out`; false when they
// are damaged or come out otherwise.
bool Decompress(const uint8_t* data, size_t size, size_t expected, std::vector<uint8_t>& out);
uint32_t Crc32(const uint8_t* data, size_t size);

}  // namespace platform
