#pragma once
// Saved game states: the whole simulated match (game fields, players, entities, the random seed and
// the time scale) written to bytes and read back, for rollback, checksums and resynchronisation.
// Particles, sounds, flashes and the menus are not part of it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

class KAGame;

// Bytes of one saved state. Its storage grows to the largest state once and is then reused, so
// saving a state every step allocates nothing. Reading past the end, or a value that cannot be
// part of a game (a float that is not finite or absurdly large), marks the buffer failed; a failed
// read gives zero.
class KAGStateBuffer {
 public:
  void Clear() {
    size_ = 0;
    read_ = 0;
    failed_ = false;
  }
  void Assign(const uint8_t* data, size_t size);
  void Rewind() {
    read_ = 0;
    failed_ = false;
  }

  template <class T>
  void Put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    Reserve(size_ + sizeof(T));
    std::memcpy(bytes_.data() + size_, &value, sizeof(T));
    size_ += sizeof(T);
  }
  void PutFloat(float value) { Put(value); }
  void PutString(const std::string& text);

  template <class T>
  T Get() {
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    if (failed_ || size_ - read_ < sizeof(T)) {
      failed_ = true;
      return value;
    }
    std::memcpy(&value, bytes_.data() + read_, sizeof(T));
    read_ += sizeof(T);
    return value;
  }
  float GetFloat();
  bool GetBool() { return Get<uint8_t>() != 0; }
  // A count of at most `limit` items; more marks the buffer failed and gives 0.
  int32_t GetCount(int32_t limit);
  std::string GetString(size_t limit);

  void Fail() { failed_ = true; }
  bool Failed() const { return failed_; }
  bool AtEnd() const { return read_ == size_; }
  const uint8_t* Data() const { return bytes_.data(); }
  size_t Size() const { return size_; }
  // FNV-1a over the bytes: two sides with equal states give equal checksums.
  uint32_t Checksum() const;

 private:
  void Reserve(size_t size) {
    if (bytes_.size() < size) bytes_.resize(size * 2);
  }

  std::vector<uint8_t> bytes_;
  size_t size_ = 0;
  size_t read_ = 0;
  bool failed_ = false;
};

// Writes the simulated state of the game.
void SaveGameState(const KAGame& game, KAGStateBuffer& state);
// Makes the game's simulated state that of the buffer. Entities whose kind matches the saved one at
// the same place in the list are kept and overwritten, the rest are made anew, so that a rollback of
// a few steps makes no new objects. False when the bytes are no saved state; the game is then left in
// an unknown state and the caller loads one of its own.
bool LoadGameState(KAGame& game, KAGStateBuffer& state);
