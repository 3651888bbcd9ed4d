#pragma once
// The packets of the meeting server: players meet by a room code, learn each other's addresses, look
// for a direct path with probes and, where none opens, have the server relay their match.
//
// Every packet starts with "KM", the meeting protocol (u8) and its kind (u8); numbers are
// little-endian, an address is an IPv4 address (u32, network order) and a port (u16). The first two
// bytes never begin an ENet datagram (their flags would mark it compressed, which the game never
// uses), so a meeting packet and the relayed match share one UDP port. The reader takes nothing on
// trust: a packet of the wrong size, an unknown kind or a value out of range is rejected whole.
//
//   Create    player -> server   nonce u64, game protocol u16, version (u8 length + text), local address
//   Join      player -> server   nonce u64, game protocol u16, version, code, local address
//   Created   server -> host     nonce u64, code: the room waits for a joiner
//   Peer      server -> both     nonce u64, code, key u64, the other's public and local address
//   Refused   server -> player   nonce u64, reason u8, version (the room's, when the versions differ)
//   Poll      host -> server     nonce u64, code: still there (answered with Created or Peer)
//   Relay     joiner -> server   nonce u64, code: no direct path, relay the match
//   Relaying  server -> joiner   nonce u64, code
//   Bye       player -> server   nonce u64, code: the room is no longer needed
//   Probe     player -> player   key u64, answer u8 (0 a probe, 1 the answer to one)
//
// The nonce is a player's own random number: the server knows a player by address and nonce. The key
// is the room's secret, given to its two players only, so a probe from anyone else is ignored.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "net/net_datagram.h"
#include "net/net_packet_bytes.h"

inline constexpr uint8_t kMeetingProtocol = 1;
inline constexpr uint16_t kMeetingDefaultPort = 24681;
inline constexpr size_t kRoomCodeLength = 5;
// No 0/O and no 1/I/L: a code read aloud or copied by hand is not mistaken.
inline constexpr std::string_view kRoomAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
inline constexpr size_t kMeetingLongestVersion = 48;
inline constexpr size_t kMeetingLargestPacket = 96;

enum NetMeetingKind : uint8_t {
  kMeetCreate = 1,
  kMeetJoin = 2,
  kMeetCreated = 3,
  kMeetPeer = 4,
  kMeetRefused = 5,
  kMeetPoll = 6,
  kMeetRelay = 7,
  kMeetRelaying = 8,
  kMeetBye = 9,
  kMeetProbe = 10,
};

enum NetMeetingRefusal : uint8_t {
  kMeetTooMany = 1,        // this address asked too often; try again in a minute
  kMeetServerFull = 2,     // the server holds as many rooms as it may
  kMeetUnknownCode = 3,    // no such room, or it expired
  kMeetRoomFull = 4,       // the room has both its players
  kMeetVersion = 5,        // the room's host runs another version
  kMeetNoRelay = 6,        // the server relays no more matches now
  kMeetOldProtocol = 7,    // another meeting protocol
};

struct NetMeetingMessage {
  NetMeetingKind Kind = kMeetBye;
  uint64_t Nonce = 0;
  uint64_t Key = 0;
  uint16_t GameProtocol = 0;
  std::string_view Version;
  char Code[kRoomCodeLength] = {};
  NetAddress Public;
  NetAddress Local;
  uint8_t Reason = 0;
  bool Answer = false;

  std::string_view CodeText() const { return {Code, kRoomCodeLength}; }
};

// True when the bytes start like a meeting packet (whether or not they are a good one).
bool IsMeetingPacket(const uint8_t* data, size_t size);
// True when the bytes are one well-formed meeting packet; the message then describes it.
bool ReadMeetingMessage(const uint8_t* data, size_t size, NetMeetingMessage& message);
// True when every character is of the room alphabet.
bool IsRoomCode(std::string_view code);

// Writes one packet at a time into storage of its own.
class NetMeetingWriter {
 public:
  void Create(uint64_t nonce, uint16_t gameProtocol, std::string_view version, const NetAddress& local);
  void Join(uint64_t nonce, uint16_t gameProtocol, std::string_view version, std::string_view code,
            const NetAddress& local);
  void Created(uint64_t nonce, std::string_view code);
  void Peer(uint64_t nonce, std::string_view code, uint64_t key, const NetAddress& other, const NetAddress& otherLocal);
  void Refused(uint64_t nonce, uint8_t reason, std::string_view version);
  void Poll(uint64_t nonce, std::string_view code);
  void Relay(uint64_t nonce, std::string_view code);
  void Relaying(uint64_t nonce, std::string_view code);
  void Bye(uint64_t nonce, std::string_view code);
  void Probe(uint64_t key, bool answer);
  // A packet of another meeting protocol with the layout of this one's Create (for tests).
  void OtherProtocol(uint8_t protocol);

  const uint8_t* Data() const { return packet_.Data(); }
  size_t Size() const { return packet_.Size(); }

 private:
  void Begin(NetMeetingKind kind, uint8_t protocol = kMeetingProtocol);
  void CreateIn(uint8_t protocol, uint64_t nonce, uint16_t gameProtocol, std::string_view version,
                const NetAddress& local);
  void Text(std::string_view text);
  void Code(std::string_view code);
  void Address(const NetAddress& address);

  NetPacketWriter packet_;
};
