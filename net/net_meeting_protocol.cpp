#include "net/net_meeting_protocol.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint8_t kMark[2] = {'K', 'M'};
constexpr size_t kHeader = 4;

// Reads little-endian values; any read past the end marks the packet bad.
class TMeetingReader {
 public:
  TMeetingReader(const uint8_t* data, size_t size) : data_(data), size_(size), read_(kHeader) {}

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
  std::string_view Text() {
    const size_t length = Get<uint8_t>();
    if (bad_ || length > kMeetingLongestVersion || size_ - read_ < length) {
      bad_ = true;
      return {};
    }
    const std::string_view text(reinterpret_cast<const char*>(data_ + read_), length);
    read_ += length;
    const auto printable = [](char c) { return c >= ' ' && c <= '~'; };
    if (!std::all_of(text.begin(), text.end(), printable)) bad_ = true;
    return text;
  }
  void Code(char (&code)[kRoomCodeLength]) {
    if (size_ - read_ < kRoomCodeLength) {
      bad_ = true;
      return;
    }
    std::memcpy(code, data_ + read_, kRoomCodeLength);
    read_ += kRoomCodeLength;
    if (!IsRoomCode({code, kRoomCodeLength})) bad_ = true;
  }
  NetAddress Address() {
    NetAddress address;
    if (size_ - read_ < 6) {
      bad_ = true;
      read_ = size_;
      return address;
    }
    std::memcpy(&address.Host, data_ + read_, 4);
    read_ += 4;
    address.Port = Get<uint16_t>();
    return address;
  }
  void Fail() { bad_ = true; }
  bool Good() const { return !bad_ && read_ == size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t read_;
  bool bad_ = false;
};
}  // namespace

bool IsMeetingPacket(const uint8_t* data, size_t size) {
  return size >= 2 && data[0] == kMark[0] && data[1] == kMark[1];
}

bool IsRoomCode(std::string_view code) {
  return code.size() == kRoomCodeLength &&
         std::all_of(code.begin(), code.end(), [](char c) { return kRoomAlphabet.find(c) != std::string_view::npos; });
}

bool ReadMeetingMessage(const uint8_t* data, size_t size, NetMeetingMessage& message) {
  if (size < kHeader || size > kMeetingLargestPacket || !IsMeetingPacket(data, size)) return false;
  if (data[2] != kMeetingProtocol) return false;
  message = NetMeetingMessage{};
  TMeetingReader in(data, size);
  message.Kind = static_cast<NetMeetingKind>(data[3]);
  switch (message.Kind) {
    case kMeetCreate:
    case kMeetJoin:
      message.Nonce = in.Get<uint64_t>();
      message.GameProtocol = in.Get<uint16_t>();
      message.Version = in.Text();
      if (message.Kind == kMeetJoin) in.Code(message.Code);
      message.Local = in.Address();
      break;
    case kMeetCreated:
    case kMeetPoll:
    case kMeetRelay:
    case kMeetRelaying:
    case kMeetBye:
      message.Nonce = in.Get<uint64_t>();
      in.Code(message.Code);
      break;
    case kMeetPeer:
      message.Nonce = in.Get<uint64_t>();
      in.Code(message.Code);
      message.Key = in.Get<uint64_t>();
      message.Public = in.Address();
      message.Local = in.Address();
      break;
    case kMeetRefused:
      message.Nonce = in.Get<uint64_t>();
      message.Reason = in.Get<uint8_t>();
      message.Version = in.Text();
      if (message.Reason < kMeetTooMany || message.Reason > kMeetOldProtocol) in.Fail();
      break;
    case kMeetProbe: {
      message.Key = in.Get<uint64_t>();
      const uint8_t answer = in.Get<uint8_t>();
      if (answer > 1) in.Fail();
      message.Answer = answer == 1;
      break;
    }
    default:
      return false;
  }
  return in.Good();
}

void NetMeetingWriter::Begin(NetMeetingKind kind) {
  size_ = 0;
  Put(kMark[0]);
  Put(kMark[1]);
  Put(kMeetingProtocol);
  Put(static_cast<uint8_t>(kind));
}

void NetMeetingWriter::Text(std::string_view text) {
  text = text.substr(0, kMeetingLongestVersion);
  Put(static_cast<uint8_t>(text.size()));
  for (char c : text) Put(static_cast<uint8_t>(c));
}

void NetMeetingWriter::Code(std::string_view code) {
  for (size_t i = 0; i < kRoomCodeLength; ++i) Put(static_cast<uint8_t>(i < code.size() ? code[i] : '?'));
}

void NetMeetingWriter::Address(const NetAddress& address) {
  const uint8_t* host = reinterpret_cast<const uint8_t*>(&address.Host);
  for (size_t i = 0; i < 4; ++i) Put(host[i]);
  Put(address.Port);
}

void NetMeetingWriter::Create(uint64_t nonce, uint16_t gameProtocol, std::string_view version, const NetAddress& local) {
  Begin(kMeetCreate);
  Put(nonce);
  Put(gameProtocol);
  Text(version);
  Address(local);
}

void NetMeetingWriter::Join(uint64_t nonce, uint16_t gameProtocol, std::string_view version, std::string_view code,
                            const NetAddress& local) {
  Begin(kMeetJoin);
  Put(nonce);
  Put(gameProtocol);
  Text(version);
  Code(code);
  Address(local);
}

void NetMeetingWriter::Created(uint64_t nonce, std::string_view code) {
  Begin(kMeetCreated);
  Put(nonce);
  Code(code);
}

void NetMeetingWriter::Peer(uint64_t nonce, std::string_view code, uint64_t key, const NetAddress& other,
                            const NetAddress& otherLocal) {
  Begin(kMeetPeer);
  Put(nonce);
  Code(code);
  Put(key);
  Address(other);
  Address(otherLocal);
}

void NetMeetingWriter::Refused(uint64_t nonce, uint8_t reason, std::string_view version) {
  Begin(kMeetRefused);
  Put(nonce);
  Put(reason);
  Text(version);
}

void NetMeetingWriter::Poll(uint64_t nonce, std::string_view code) {
  Begin(kMeetPoll);
  Put(nonce);
  Code(code);
}

void NetMeetingWriter::Relay(uint64_t nonce, std::string_view code) {
  Begin(kMeetRelay);
  Put(nonce);
  Code(code);
}

void NetMeetingWriter::Relaying(uint64_t nonce, std::string_view code) {
  Begin(kMeetRelaying);
  Put(nonce);
  Code(code);
}

void NetMeetingWriter::Bye(uint64_t nonce, std::string_view code) {
  Begin(kMeetBye);
  Put(nonce);
  Code(code);
}

void NetMeetingWriter::Probe(uint64_t key, bool answer) {
  Begin(kMeetProbe);
  Put(key);
  Put(static_cast<uint8_t>(answer ? 1 : 0));
}

void NetMeetingWriter::OtherProtocol(uint8_t protocol) {
  Create(0, 0, "", NetAddress{});
  bytes_[2] = protocol;
}
