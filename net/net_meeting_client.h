#pragma once
// A player's side of the meeting server, on the port of the player's own link: creates a room (and
// waits for its joiner) or joins one by code, then probes the other player's addresses for up to 3 s.
// A joiner that hears an answer to its probes has a direct path; one that hears none asks the server to
// relay. Every failure ends with a text that says what happened and what to do.
//
// Packets arrive through Received (the link's LinkDatagram, inside the link's service); the time-outs,
// resends and probes run in Update. The owner acts on the state after each.
#include <cstdint>
#include <string>
#include <string_view>

#include "net/net_datagram.h"
#include "net/net_link.h"
#include "net/net_meeting_protocol.h"

class NetMeetingClient {
 public:
  enum TState {
    kIdle,
    kAsking,      // the request is on its way to the server (resent until answered)
    kWaiting,     // host: the room has its code, no joiner yet
    kProbing,     // both: the other player is known; probes look for a direct path
    kPaired,      // host: the probing time is over; the joiner connects directly or through the relay
    kRelayAsking, // joiner: no direct path; asking the server to relay
    kDirect,      // joiner: a direct path to Path()
    kRelayed,     // joiner: the match goes through the server (Path() is the server)
    kFailed,      // Failure() says why and what to do
  };
  static constexpr int64_t kAskEveryMs = 500;
  static constexpr int64_t kAskForMs = 5000;
  static constexpr int64_t kPollEveryMs = 1000;
  static constexpr int64_t kServerSilentMs = 10000;
  static constexpr int64_t kProbeEveryMs = 50;
  static constexpr int64_t kProbeForMs = 3000;

  // `serverName` is how the player wrote the server, for the texts.
  void Create(NetLink& link, const NetAddress& server, const std::string& serverName, uint16_t gameProtocol,
              std::string_view version, int64_t nowMs);
  void Join(NetLink& link, const NetAddress& server, const std::string& serverName, std::string_view code,
            uint16_t gameProtocol, std::string_view version, int64_t nowMs);
  void Received(const NetAddress& from, const uint8_t* data, size_t size, int64_t nowMs);
  void Update(int64_t nowMs);
  // Tells the server the room is no longer needed (a host that leaves, a joiner gone direct).
  void Leave();

  TState State() const { return state_; }
  bool Hosting() const { return hosting_; }
  const std::string& Code() const { return code_; }
  const NetAddress& Server() const { return server_; }
  // The other player's address (kDirect) or the server's (kRelayed).
  const NetAddress& Path() const { return path_; }
  const NetAddress& OtherPublic() const { return otherPublic_; }
  const std::string& Failure() const { return failure_; }
  // Meeting packets that were not well-formed, or not from where they could come.
  int32_t Ignored() const { return ignored_; }

 private:
  void Start(NetLink& link, const NetAddress& server, const std::string& serverName, int64_t nowMs);
  void Ask(int64_t nowMs);
  void OnPeer(const NetMeetingMessage& message, int64_t nowMs);
  void OnRefused(const NetMeetingMessage& message);
  void OnProbe(const NetAddress& from, const NetMeetingMessage& message);
  void SendProbes();
  void Fail(const std::string& why);
  void SendToServer();

  NetLink* link_ = nullptr;
  NetMeetingWriter writer_;
  TState state_ = kIdle;
  bool hosting_ = false;
  NetAddress server_;
  std::string serverName_;
  std::string code_;
  std::string version_;
  uint16_t gameProtocol_ = 0;
  uint64_t nonce_ = 0;
  uint64_t key_ = 0;
  NetAddress local_;
  NetAddress otherPublic_;
  NetAddress otherLocal_;
  NetAddress path_;
  int64_t askedSinceMs_ = 0;
  int64_t nextAskMs_ = 0;
  int64_t heardFromServerMs_ = 0;
  int64_t probingSinceMs_ = 0;
  int64_t nextProbeMs_ = 0;
  std::string failure_;
  int32_t ignored_ = 0;
};
