/*
 * Wraps zlib, which takes lengths as uLong and uInt. Compress and Decompress size the output
 * vector themselves and check that lengths fit those types, and Crc32 feeds zlib's checksum in
 * pieces.
 */
#include "platform/platform_compress.h"

#include <zlib.h>

#include <limits>

namespace platform {

bool Compress(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  if (size > std::numeric_limits<uLong>::max()) return false;
  uLongf packed = compressBound(static_cast<uLong>(size));
  // Grown to the worst case zlib can produce; it is cut to the real length once compression is
  // done.
  if (out.size() < packed) out.resize(packed);
  if (compress2(out.data(), &packed, data, static_cast<uLong>(size), Z_BEST_COMPRESSION) != Z_OK) return false;
  out.resize(packed);
  return true;
}

bool Decompress(const uint8_t* data, size_t size, size_t expected, std::vector<uint8_t>& out) {
  if (size > std::numeric_limits<uLong>::max() || expected > std::numeric_limits<uLong>::max()) return false;
  out.resize(expected);
  uLongf length = static_cast<uLongf>(expected);
  uLong used = static_cast<uLong>(size);
  // uncompress2 reports Z_BUF_ERROR for bytes that would come out longer than expected.
  if (uncompress2(out.data(), &length, data, &used) != Z_OK) return false;
  // A shorter result, or input bytes left over after the stream ended, counts as a failure too.
  return length == expected && used == size;
}

uint32_t Crc32(const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (size > 0) {
    // Pieces of at most 2^30 bytes fit zlib's uInt length, so 3 GiB goes in as three pieces.
    const uInt part = size > (1u << 30) ? (1u << 30) : static_cast<uInt>(size);
    crc = crc32(crc, data, part);
    data += part;
    size -= part;
  }
  return static_cast<uint32_t>(crc);
}

}  // namespace platform
