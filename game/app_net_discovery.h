#pragma once
// Games on the local network. A player looking for a game broadcasts a question on the local network
// once a second; a host answers while it hosts, naming itself and saying whether its match still has
// a seat. Nothing goes beyond the local network (broadcasts, a time to live of one hop), a host
// answers each address at most twice a second and all of them at most kAnswersPerSecond times, and
// every datagram is read as warily as the match's packets.
//
//   Find   finder -> broadcast   "KR", kind 40, protocol u16
//   Found  host -> finder        "KR", kind 41, protocol u16, version (length u8 + text), game port u16,
//                                seat u8 (1 free, 0 the match has both players),
//                                name (length u8 + 1 ... 32 printable characters)
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/app_net_log.h"
#include "net/net_datagram.h"
#include "net/net_packet_bytes.h"

inline constexpr uint16_t kNetDiscoveryPort = 24682;
inline constexpr size_t kNetLongestHostName = 32;
// A datagram larger than this is none of ours.
inline constexpr size_t kNetLargestDiscovery = 512;

enum KANetDiscoveryKind : uint8_t { kNetFind = 40, kNetFound = 41 };

// An answer as read; the texts point into the datagram.
struct KANetFound {
  uint16_t Protocol = 0;
  std::string_view Version;
  uint16_t Port = 0;
  bool SeatFree = false;
  std::string_view Name;
};

// True when the bytes are one well-formed question; the protocol of the one asking is set.
bool ReadNetFind(const uint8_t* data, size_t size, uint16_t& protocol);
// True when the bytes are one well-formed answer.
bool ReadNetFound(const uint8_t* data, size_t size, KANetFound& found);

// Writes the two datagrams into storage of its own.
class KANetDiscoveryWriter {
 public:
  void Find(uint16_t protocol);
  void Found(uint16_t protocol, std::string_view version, uint16_t port, bool seatFree, std::string_view name);
  const uint8_t* Data() const { return packet_.Data(); }
  size_t Size() const { return packet_.Size(); }

 private:
  void Begin(KANetDiscoveryKind kind);

  NetPacketWriter packet_;
};

// A name fit to send: cut to kNetLongestHostName, anything but printable ASCII as "?", "Karom" when
// nothing is left.
std::string HostNameToSend(std::string_view name);

// The host's side: answers the questions on the discovery port while it hosts.
class KANetBeacon {
 public:
  static constexpr int32_t kAnswersPerSecond = 20;
  static constexpr int64_t kAddressEveryMs = 500;

  // Listens on the discovery port; answers name the game's port and this name.
  bool Open(uint16_t discoveryPort, uint16_t gamePort, const std::string& name, std::string& error);
  void Close() { socket_.Close(); }
  bool IsOpen() const { return socket_.IsOpen(); }
  uint16_t LocalPort() const { return socket_.LocalPort(); }
  // Answers what has been asked since the last call; `seatFree` while the match waits for a player.
  void Service(int64_t nowMs, bool seatFree);

  int32_t Answers() const { return answers_; }
  int32_t Malformed() const { return malformed_; }
  int32_t Unanswered() const { return unanswered_; }

 private:
  struct TAsker {
    NetAddress Address;
    int64_t AnsweredMs = 0;
  };
  // Whether this address may have an answer now, by the limits on it and on all.
  bool MayAnswer(const NetAddress& address, int64_t nowMs);

  NetDatagramSocket socket_;
  KANetDiscoveryWriter writer_;
  uint16_t gamePort_ = 0;
  std::string name_;
  std::array<TAsker, 16> askers_{};
  int64_t secondStartMs_ = 0;
  int32_t answersThisSecond_ = 0;
  int32_t answers_ = 0;
  int32_t malformed_ = 0;
  int32_t unanswered_ = 0;
  KANetLogLine malformedLine_;
  KANetLogLine limitLine_;
};

// A game found on the local network that still has a seat.
struct KANetLanGame {
  std::string Name;
  std::string Address;  // "192.168.1.20"
  uint16_t Port = 0;    // the game's port
  NetAddress From;
  int64_t HeardMs = 0;
};

// The joiner's side: asks the local network while the list is open, and keeps the games that
// answer with a free seat.
class KANetGameFinder {
 public:
  static constexpr int64_t kAskEveryMs = 1000;
  // A game not heard from for this long is no longer offered.
  static constexpr int64_t kForgetMs = 3500;
  static constexpr size_t kMostGames = 8;

  // Asks on the discovery port of each local network; `targets` replaces the broadcast addresses
  // (tests ask one address directly).
  bool Open(uint16_t discoveryPort, const std::vector<std::string>& targets, std::string& error);
  void Close();
  bool IsOpen() const { return socket_.IsOpen(); }
  // Reads the answers, asks again when due, and lets go of games no longer heard or full; true when
  // the list changed.
  bool Service(int64_t nowMs);
  const std::vector<KANetLanGame>& Games() const { return games_; }

 private:
  void Heard(const NetAddress& from, const KANetFound& found, int64_t nowMs, bool& changed);
  void Forget(size_t index, const char* why, int64_t nowMs);
  // Each game found or let go is logged, up to kNewsPerMinute lines a minute (a host that comes and
  // goes on purpose fills no log).
  void LogNews(const std::string& text, int64_t nowMs);
  static constexpr int32_t kNewsPerMinute = 30;

  NetDatagramSocket socket_;
  KANetDiscoveryWriter writer_;
  std::vector<NetAddress> targets_;
  std::vector<KANetLanGame> games_;
  int64_t nextAskMs_ = 0;
  int32_t malformed_ = 0;
  KANetLogLine malformedLine_;
  KANetLogLine versionLine_;
  int64_t newsMinuteMs_ = 0;
  int32_t newsThisMinute_ = 0;
};
