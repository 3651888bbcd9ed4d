#pragma once
// The packets of online play. Every packet starts with the two bytes "KR" and its kind; numbers are
// little-endian. The reader takes nothing on trust: a packet of the wrong size, an unknown kind or a
// value out of range is rejected whole, and the caller drops and counts it.
//
//   Hello     joiner -> host   protocol u16, version (length u8 + text), rules checksum u32
//   Rejoin    joiner -> host   protocol u16, version, rules checksum u32, seat token u64: a player
//                              back after a lost connection
//   Welcome   host -> joiner   protocol u16, version
//   Refuse    host -> joiner   reason u8, protocol u16, version
//   Start     host -> joiner   step i32, seat token u64, state (length u32 + bytes): a new or
//                              resumed match; the token is the joiner's secret for a Rejoin
//   Inputs    both ways        ack i32, step i32, first i32, count u8, count drives i8
//   Checksum  joiner -> host   step i32, checksum u32
//   Resync    host -> joiner   step i32, state (length u32 + bytes)
//   Leave     both ways        (nothing): the player ended the match
//
// Hello, Welcome and Refuse keep their layout from one protocol to the next, so that a program of
// another protocol is still told why it is turned away.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/net_packet_bytes.h"

// Raised whenever a packet changes its layout or meaning (a saved game state travels in the
// resynchronisation). 2: the seat token (Start, Rejoin) and the refusals of a full match and of a
// wrong token. 3: a paddle's saved state holds what its computer player has seen of the ball.
inline constexpr uint16_t kNetProtocol = 3;
inline constexpr uint16_t kNetDefaultPort = 24680;
// At most this many step inputs in one packet.
inline constexpr int32_t kNetMostInputs = 64;
inline constexpr size_t kNetLongestVersion = 32;
// Step numbers beyond this (a match of over four months) are no step numbers.
inline constexpr int32_t kNetLastStep = 1 << 30;

enum KANetKind : uint8_t {
  kNetHello = 1,
  kNetWelcome = 2,
  kNetRefuse = 3,
  kNetStart = 4,
  kNetInputs = 5,
  kNetChecksum = 6,
  kNetResync = 7,
  kNetLeave = 8,
  kNetRejoin = 9,
};

enum KANetRefusal : uint8_t {
  kRefuseVersion = 1,  // another program version or protocol
  kRefuseRules = 2,    // other GAMEPLAY settings
  kRefuseFull = 3,     // the match has both its players (a lost one's seat is kept for them)
  kRefuseSeat = 4,     // a seat token that is not the one of the seat
};

// One packet as read. State bytes are not copied: State points into the packet.
struct KANetMessage {
  KANetKind Kind = kNetLeave;
  uint16_t Protocol = 0;
  std::string_view Version;
  uint32_t Rules = 0;
  uint8_t Reason = 0;
  int32_t Ack = 0;
  int32_t Step = 0;
  int32_t First = 0;
  int32_t Count = 0;
  int8_t Drives[kNetMostInputs] = {};
  uint32_t Checksum = 0;
  uint64_t Token = 0;
  const uint8_t* State = nullptr;
  size_t StateSize = 0;
};

// True when the bytes are one well-formed packet; the message then describes it.
bool ReadNetMessage(const uint8_t* data, size_t size, KANetMessage& message);

// Writes packets into storage of its own that grows once to the largest packet and is reused.
class KANetWriter {
 public:
  void Hello(uint16_t protocol, std::string_view version, uint32_t rules);
  void Welcome(uint16_t protocol, std::string_view version);
  void Refuse(uint8_t reason, uint16_t protocol, std::string_view version);
  void Rejoin(uint16_t protocol, std::string_view version, uint32_t rules, uint64_t token);
  void Start(int32_t step, uint64_t token, const uint8_t* state, size_t stateSize);
  // Drives of steps first ... first + count - 1 (count at most kNetMostInputs).
  void Inputs(int32_t ack, int32_t step, int32_t first, const int8_t* drives, int32_t count);
  void Checksum(int32_t step, uint32_t checksum);
  void Resync(int32_t step, const uint8_t* state, size_t stateSize);
  void Leave();

  const uint8_t* Data() const { return packet_.Data(); }
  size_t Size() const { return packet_.Size(); }

 private:
  void Begin(KANetKind kind);

  NetPacketWriter packet_;
};
