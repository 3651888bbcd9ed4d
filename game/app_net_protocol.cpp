#include "game/app_net_protocol.h"

#include <cstring>

#include "net/net_link.h"

namespace {
constexpr uint8_t kMark[2] = {'K', 'R'};

// Reads little-endian values from a packet; any read past its end marks it bad.
class TPacketReader {
 public:
  TPacketReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  template <class T>
  T Get() {
    if (size_ - read_ < sizeof(T)) {
      bad_ = true;
      read_ = size_;
      return T{};
    }
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<uint64_t>(data_[read_ + i]) << (8 * i);
    read_ += sizeof(T);
    return static_cast<T>(value);
  }
  // A step number: never negative.
  int32_t Step() {
    const int32_t step = Get<int32_t>();
    if (step < 0 || step > kNetLastStep) bad_ = true;
    return step;
  }
  std::string_view Text(size_t limit) {
    const size_t length = Get<uint8_t>();
    if (bad_ || length > limit || size_ - read_ < length) {
      bad_ = true;
      return {};
    }
    const std::string_view text(reinterpret_cast<const char*>(data_ + read_), length);
    read_ += length;
    return text;
  }
  // Length-prefixed bytes that end the packet exactly.
  const uint8_t* Rest(size_t& length) {
    length = Get<uint32_t>();
    if (bad_ || length == 0 || length != size_ - read_) {
      bad_ = true;
      length = 0;
      return nullptr;
    }
    const uint8_t* rest = data_ + read_;
    read_ = size_;
    return rest;
  }
  void Fail() { bad_ = true; }
  bool Good() const { return !bad_ && read_ == size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t read_ = 0;
  bool bad_ = false;
};

void ReadInputs(TPacketReader& reader, KANetMessage& message) {
  message.Ack = reader.Get<int32_t>();
  if (message.Ack < -1 || message.Ack > kNetLastStep) reader.Fail();
  message.Step = reader.Step();
  message.First = reader.Step();
  message.Count = reader.Get<uint8_t>();
  if (message.Count > kNetMostInputs) {
    reader.Fail();
    return;
  }
  for (int32_t i = 0; i < message.Count; ++i) message.Drives[i] = reader.Get<int8_t>();
}
}  // namespace

bool ReadNetMessage(const uint8_t* data, size_t size, KANetMessage& message) {
  if (data == nullptr || size < 3 || size > NetLink::kLargestPacket || data[0] != kMark[0] || data[1] != kMark[1]) {
    return false;
  }
  TPacketReader reader(data + 3, size - 3);
  message = KANetMessage{};
  message.Kind = static_cast<KANetKind>(data[2]);
  switch (message.Kind) {
    case kNetHello:
      message.Protocol = reader.Get<uint16_t>();
      message.Version = reader.Text(kNetLongestVersion);
      message.Rules = reader.Get<uint32_t>();
      break;
    case kNetRejoin:
      message.Protocol = reader.Get<uint16_t>();
      message.Version = reader.Text(kNetLongestVersion);
      message.Rules = reader.Get<uint32_t>();
      message.Token = reader.Get<uint64_t>();
      break;
    case kNetWelcome:
      message.Protocol = reader.Get<uint16_t>();
      message.Version = reader.Text(kNetLongestVersion);
      break;
    case kNetRefuse:
      message.Reason = reader.Get<uint8_t>();
      if (message.Reason < kRefuseVersion || message.Reason > kRefuseSeat) reader.Fail();
      message.Protocol = reader.Get<uint16_t>();
      message.Version = reader.Text(kNetLongestVersion);
      break;
    case kNetStart:
      message.Step = reader.Step();
      message.Token = reader.Get<uint64_t>();
      message.State = reader.Rest(message.StateSize);
      break;
    case kNetResync:
      message.Step = reader.Step();
      message.State = reader.Rest(message.StateSize);
      break;
    case kNetInputs:
      ReadInputs(reader, message);
      break;
    case kNetChecksum:
      message.Step = reader.Step();
      message.Checksum = reader.Get<uint32_t>();
      break;
    case kNetLeave:
      break;
    default:
      return false;
  }
  return reader.Good();
}

void KANetWriter::Begin(KANetKind kind) {
  size_ = 0;
  Bytes(kMark, sizeof kMark);
  Put<uint8_t>(kind);
}

void KANetWriter::Bytes(const void* data, size_t size) {
  if (bytes_.size() < size_ + size) bytes_.resize((size_ + size) * 2);
  std::memcpy(bytes_.data() + size_, data, size);
  size_ += size;
}

void KANetWriter::Text(std::string_view text) {
  const std::string_view cut = text.substr(0, kNetLongestVersion);
  Put<uint8_t>(static_cast<uint8_t>(cut.size()));
  Bytes(cut.data(), cut.size());
}

void KANetWriter::Hello(uint16_t protocol, std::string_view version, uint32_t rules) {
  Begin(kNetHello);
  Put(protocol);
  Text(version);
  Put(rules);
}

void KANetWriter::Welcome(uint16_t protocol, std::string_view version) {
  Begin(kNetWelcome);
  Put(protocol);
  Text(version);
}

void KANetWriter::Refuse(uint8_t reason, uint16_t protocol, std::string_view version) {
  Begin(kNetRefuse);
  Put(reason);
  Put(protocol);
  Text(version);
}

void KANetWriter::Rejoin(uint16_t protocol, std::string_view version, uint32_t rules, uint64_t token) {
  Begin(kNetRejoin);
  Put(protocol);
  Text(version);
  Put(rules);
  Put(token);
}

void KANetWriter::Start(int32_t step, uint64_t token, const uint8_t* state, size_t stateSize) {
  Begin(kNetStart);
  Put(step);
  Put(token);
  Put(static_cast<uint32_t>(stateSize));
  Bytes(state, stateSize);
}

void KANetWriter::Inputs(int32_t ack, int32_t step, int32_t first, const int8_t* drives, int32_t count) {
  Begin(kNetInputs);
  Put(ack);
  Put(step);
  Put(first);
  Put(static_cast<uint8_t>(count));
  Bytes(drives, static_cast<size_t>(count));
}

void KANetWriter::Checksum(int32_t step, uint32_t checksum) {
  Begin(kNetChecksum);
  Put(step);
  Put(checksum);
}

void KANetWriter::Resync(int32_t step, const uint8_t* state, size_t stateSize) {
  Begin(kNetResync);
  Put(step);
  Put(static_cast<uint32_t>(stateSize));
  Bytes(state, stateSize);
}

void KANetWriter::Leave() { Begin(kNetLeave); }
