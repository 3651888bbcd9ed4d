/*
 * Moves fixed-size numbers, raw byte runs and texts prefixed by one length byte into and out of
 * packets. The reader hands out pointers into the caller's buffer and only moves its read
 * position. The writer copies into a vector of its own and counts its used size apart from the
 * vector's size.
 */
#include "net/net_packet_bytes.h"

#include <cstring>

const uint8_t* NetPacketReader::Bytes(size_t length) {
  if (bad_ || Left() < length) {
    Fail();
    return nullptr;
  }
  const uint8_t* bytes = data_ + read_;
  read_ += length;
  return bytes;
}

std::string_view NetPacketReader::Text(size_t limit) {
  const size_t length = Get<uint8_t>();
  if (length > limit) {
    Fail();
    return {};
  }
  const uint8_t* text = Bytes(length);
  return text == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(text), length);
}

void NetPacketWriter::Bytes(const void* data, size_t size) {
  if (size == 0) return;
  // Resizing to twice the needed size keeps a packet that is written piece by piece from resizing
  // often, so bytes_ may hold more than size_ bytes.
  if (bytes_.size() < size_ + size) bytes_.resize((size_ + size) * 2);
  std::memcpy(bytes_.data() + size_, data, size);
  size_ += size;
}

void NetPacketWriter::Text(std::string_view text, size_t limit) {
  const std::string_view cut = text.substr(0, limit);
  Put(static_cast<uint8_t>(cut.size()));
  Bytes(cut.data(), cut.size());
}
