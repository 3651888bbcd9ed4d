#pragma once
// The bytes of a packet: numbers little-endian, texts after their length (u8). The reader takes nothing
// on trust; the packets' own readers check what the values mean.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Reads a packet front to back; any read past its end marks it bad, and a bad packet reads as zeros
// and empty texts from then on.
class NetPacketReader {
 public:
  NetPacketReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  template <class T>
  T Get() {
    if (size_ - read_ < sizeof(T)) {
      Fail();
      return T{};
    }
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<uint64_t>(data_[read_ + i]) << (8 * i);
    read_ += sizeof(T);
    return static_cast<T>(value);
  }
  // The next `length` bytes as they stand; nullptr when fewer are left.
  const uint8_t* Bytes(size_t length);
  // A text of at most `limit` bytes.
  std::string_view Text(size_t limit);
  size_t Left() const { return size_ - read_; }
  void Fail() {
    bad_ = true;
    read_ = size_;
  }
  bool Good() const { return !bad_ && read_ == size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t read_ = 0;
  bool bad_ = false;
};

// Writes a packet into storage of its own that grows once to the largest packet and is reused.
class NetPacketWriter {
 public:
  void Clear() { size_ = 0; }
  template <class T>
  void Put(T value) {
    uint8_t little[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) little[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    Bytes(little, sizeof(T));
  }
  void Bytes(const void* data, size_t size);
  // The text cut to `limit` bytes, after its length.
  void Text(std::string_view text, size_t limit);

  const uint8_t* Data() const { return bytes_.data(); }
  size_t Size() const { return size_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t size_ = 0;
};
