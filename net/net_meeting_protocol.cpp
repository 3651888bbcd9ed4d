/*
 * Reads meeting packets into NetMeetingMessage values and builds them for sending. Each packet
 * opens with a four-byte header: the "KM" mark, the protocol byte and the kind byte. The reader
 * skips the header and reads each kind's fields in the writer's order, and any bad field flags
 * failure on the shared NetPacketReader. A single Good() at the end then decides the whole packet.
 * The writer's Begin clears its buffer and writes the header, so each call leaves exactly one
 * packet in Data() and Size().
 */
#include "net/net_meeting_protocol.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint8_t kMark[2] = {'K', 'M'};
constexpr size_t kHeader = 4;

// The meeting packets' own values, each checked as it is read.
class TMeetingReader : public NetPacketReader {
 public:
  // ReadMeetingMessage checks that the size is at least kHeader before building this, so the
  // subtraction cannot wrap.
  TMeetingReader(const uint8_t* data, size_t size) : NetPacketReader(data + kHeader, size - kHeader) {}

  std::string_view Text() {
    const std::string_view text = NetPacketReader::Text(kMeetingLongestVersion);
    // Only printable ASCII, space through tilde, is accepted.
    const auto printable = [](char c) { return c >= ' ' && c <= '~'; };
    if (!std::all_of(text.begin(), text.end(), printable)) Fail();
    return text;
  }
  void Code(char (&code)[kRoomCodeLength]) {
    const uint8_t* bytes = Bytes(kRoomCodeLength);
    // When Bytes gives nothing, the code keeps its earlier value, all zero after the reset in
    // ReadMeetingMessage.
    if (bytes == nullptr) return;
    std::memcpy(code, bytes, kRoomCodeLength);
    // For example "7K3QZ" passes, while "7K3Q0" fails because 0 is not in the alphabet.
    if (!IsRoomCode({code, kRoomCodeLength})) Fail();
  }
  NetAddress Address() {
    NetAddress address;
    const uint8_t* host = Bytes(sizeof address.Host);
    // The host bytes are copied as they stand, in network order, unlike the port, which is read as
    // a number.
    if (host != nullptr) std::memcpy(&address.Host, host, sizeof address.Host);
    address.Port = Get<uint16_t>();
    return address;
  }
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
  // Only 4 to 96 bytes starting with the mark are read. The protocol byte must then equal
  // kMeetingProtocol exactly, so a packet of any other protocol is not a meeting message here.
  if (size < kHeader || size > kMeetingLargestPacket || !IsMeetingPacket(data, size)) return false;
  if (data[2] != kMeetingProtocol) return false;
  // The reset keeps fields from an earlier read out of a kind that lacks them.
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
      // A reason outside kMeetTooMany through kMeetOldProtocol fails the whole packet.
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

void NetMeetingWriter::Begin(NetMeetingKind kind, uint8_t protocol) {
  packet_.Clear();
  packet_.Bytes(kMark, sizeof kMark);
  packet_.Put(protocol);
  packet_.Put(static_cast<uint8_t>(kind));
}

void NetMeetingWriter::Text(std::string_view text) { packet_.Text(text, kMeetingLongestVersion); }

void NetMeetingWriter::Code(std::string_view code) {
  for (size_t i = 0; i < kRoomCodeLength; ++i) packet_.Put(static_cast<uint8_t>(i < code.size() ? code[i] : '?'));
}

void NetMeetingWriter::Address(const NetAddress& address) {
  packet_.Bytes(&address.Host, sizeof address.Host);
  packet_.Put(address.Port);
}

void NetMeetingWriter::Create(uint64_t nonce, uint16_t gameProtocol, std::string_view version, const NetAddress& local) {
  CreateIn(kMeetingProtocol, nonce, gameProtocol, version, local);
}

void NetMeetingWriter::CreateIn(uint8_t protocol, uint64_t nonce, uint16_t gameProtocol, std::string_view version,
                                const NetAddress& local) {
  Begin(kMeetCreate, protocol);
  packet_.Put(nonce);
  packet_.Put(gameProtocol);
  Text(version);
  Address(local);
}

void NetMeetingWriter::Join(uint64_t nonce, uint16_t gameProtocol, std::string_view version, std::string_view code,
                            const NetAddress& local) {
  Begin(kMeetJoin);
  packet_.Put(nonce);
  packet_.Put(gameProtocol);
  Text(version);
  Code(code);
  Address(local);
}

void NetMeetingWriter::Created(uint64_t nonce, std::string_view code) {
  Begin(kMeetCreated);
  packet_.Put(nonce);
  Code(code);
}

void NetMeetingWriter::Peer(uint64_t nonce, std::string_view code, uint64_t key, const NetAddress& other,
                            const NetAddress& otherLocal) {
  Begin(kMeetPeer);
  packet_.Put(nonce);
  Code(code);
  packet_.Put(key);
  Address(other);
  Address(otherLocal);
}

void NetMeetingWriter::Refused(uint64_t nonce, uint8_t reason, std::string_view version) {
  Begin(kMeetRefused);
  packet_.Put(nonce);
  packet_.Put(reason);
  Text(version);
}

void NetMeetingWriter::Poll(uint64_t nonce, std::string_view code) {
  Begin(kMeetPoll);
  packet_.Put(nonce);
  Code(code);
}

void NetMeetingWriter::Relay(uint64_t nonce, std::string_view code) {
  Begin(kMeetRelay);
  packet_.Put(nonce);
  Code(code);
}

void NetMeetingWriter::Relaying(uint64_t nonce, std::string_view code) {
  Begin(kMeetRelaying);
  packet_.Put(nonce);
  Code(code);
}

void NetMeetingWriter::Bye(uint64_t nonce, std::string_view code) {
  Begin(kMeetBye);
  packet_.Put(nonce);
  Code(code);
}

void NetMeetingWriter::Probe(uint64_t key, bool answer) {
  Begin(kMeetProbe);
  packet_.Put(key);
  packet_.Put(static_cast<uint8_t>(answer ? 1 : 0));
}

void NetMeetingWriter::OtherProtocol(uint8_t protocol) {
  // Nonce 0, game protocol 0, an empty version and an empty address, under the given protocol
  // byte.
  CreateIn(protocol, 0, 0, "", NetAddress{});
}
