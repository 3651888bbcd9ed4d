#pragma once
// An online match: one machine hosts (the left side), the other joins (the right side). Both run the
// same match of fixed steps from the host's state; only the players' inputs, tagged with their step,
// cross the network. Late inputs are absorbed by rollback, checksums every second catch a machine
// that went its own way (it takes the host's state), and a dropped connection, or a side whose inputs
// stop coming, pauses the match for up to 15 s before the computer takes the missing side over.
//
// The host takes callers beside the player's seat: a caller that has not said hello within a few
// seconds is let go, and the first that says hello with the same version and rules gets the seat
// and a secret seat token. Only that token takes the seat back after a lost connection.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/kex_object.h"
#include "game/app_net_discovery.h"
#include "game/app_net_log.h"
#include "game/app_net_protocol.h"
#include "game/app_game_settings.h"
#include "game/app_game_state.h"
#include "net/net_link.h"
#include "net/net_meeting_client.h"

class KAGame;
class KAGRollback;

class KANetSession : public KEXObject, private NetLinkListener {
 public:
  // kMeeting: talking to the meeting server and looking for a path to the other player.
  enum TPhase { kIdle, kMeeting, kWaiting, kHandshake, kPlaying, kLost, kEnded };

  static constexpr int64_t kGraceMs = 15000;     // a dropped player may come back this long
  static constexpr int32_t kChecksumSteps = 100;  // once a second
  static constexpr int64_t kHelloMs = 3000;       // a caller says hello within this time or is let go
  // The match standing still this long for the other side's inputs (beyond what the rollback hides)
  // counts as waiting for the other player, as a lost connection does.
  static constexpr int64_t kStallMs = 300;
  // Names longer than this are cut, with an ellipsis, in what the screen shows.
  static constexpr size_t kLongestShownName = 28;

  KANetSession(KEXObject* parent, KAGame& game);
  ~KANetSession() override;

  // Waits for a player on this UDP port; the match is shown, still, until one comes.
  void Host(uint16_t port);
  // Connects to a host: a name or address and a port.
  void Join(const std::string& host, uint16_t port);
  // Creates a room on the meeting server "HOST[:PORT]" and hosts its match once a player joins by the
  // room's code; the code is RoomCode() from the moment the server gives it.
  void CreateRoom(const std::string& server);
  // Joins the room of this code on the meeting server: directly where the routers let the two
  // machines reach each other, otherwise through the server's relay.
  void JoinRoom(const std::string& server, const std::string& code);
  const std::string& RoomCode() const { return meeting_.Code(); }
  // "HOST[:PORT]" of a meeting server, the port 24681 when left out.
  static bool ParseServerAddress(const std::string& text, std::string& host, uint16_t& port);
  // A typed room code as the server knows it: capitals, spaces left out; false when it is no code.
  static bool NormalizeRoomCode(const std::string& typed, std::string& code);
  // Splits "HOST[:PORT]" (the port 24680 when left out); an IPv6 address stands in brackets before a
  // port ("[::1]:24680") and bare without one ("::1"). False when there is no host or the port is no
  // port number.
  static bool ParseAddress(const std::string& text, std::string& host, uint16_t& port);
  static bool ParseAddress(const std::string& text, std::string& host, uint16_t& port, uint16_t defaultPort);
  // A port number 1 ... 65535 in decimal digits.
  static bool ParsePort(const std::string& text, uint16_t& port);
  // The name as the screen shows it: cut with "..." when longer than kLongestShownName.
  static std::string ShownName(const std::string& name);
  // The checksum of the GAMEPLAY settings both sides must share.
  static uint32_t RulesChecksum(const TGameplaySettings& settings);

  // One pass of the frame loop in place of the game's own update: the network, the steps due since
  // the last pass, the inputs and checksums sent. Once the session has ended the game runs alone.
  void UpdateFrame();
  // Ends an online match on this side; the other side is told.
  void Leave();

  TPhase Phase() const { return phase_; }
  bool InMatch() const { return phase_ == kPlaying || phase_ == kLost; }
  // The match stands still for the other player (a lost connection, or no inputs from them).
  bool WaitingForOther() const { return waitingSinceMs_ >= 0; }
  const KAGRollback* Rollback() const { return rollback_.get(); }
  int32_t InputDelay() const { return delay_; }
  int32_t MalformedPackets() const { return malformed_; }
  int32_t Resyncs() const { return resyncs_; }
  // The longest time the match could not keep up with the clock because the other side's inputs were
  // too far behind.
  int64_t LongestStallMs() const { return longestStallMs_; }
  uint16_t LocalPort() const { return link_.LocalPort(); }
  // The drive of the local player from the keys of either side and the pads, -127 ... 127.
  int8_t LocalDrive() const;
  // The UDP port on which a host answers games looked for on the local network (0: it does not);
  // set before Host.
  void SetDiscoveryPort(uint16_t port) { discoveryPort_ = port; }
  const KANetBeacon& Beacon() const { return beacon_; }
  // Tests hand in the local drive instead of the devices.
  void SetDriveSource(int8_t (*source)(int32_t step, void* context), void* context) {
    driveSource_ = source;
    driveContext_ = context;
  }

 private:
  // The log lines the other side can cause, each limited on its own.
  enum TLine {
    kLineMalformed,
    kLineSilentCaller,
    kLineVersion,
    kLineRules,
    kLineFull,
    kLineSeat,
    kLineBegin,
    kLineJoined,
    kLineBack,
    kLineLost,
    kLineStalled,
    kLineResumed,
    kLineDiffer,
    kLineResync,
    kLineDelay,
    kLineWelcome,
    kLineCount
  };
  struct TCaller {
    NetConnection Connection = 0;
    int64_t SinceMs = 0;
  };

  void LinkConnected(NetConnection connection) override;
  void LinkDisconnected(NetConnection connection) override;
  void LinkReceived(NetConnection connection, const uint8_t* data, size_t size) override;
  void LinkDatagram(const NetAddress& from, const uint8_t* data, size_t size) override;
  bool StartMeeting(const std::string& server, const std::string& what, NetAddress& address, std::string& name);
  void UpdateMeeting(int64_t now);
  void WatchRoom(int64_t now);
  void LogPath();
  void FromPeer(const KANetMessage& message);
  void OnHello(NetConnection connection, const KANetMessage& message);
  bool Refused(NetConnection connection, const KANetMessage& message);
  void TurnAway(NetConnection connection, uint8_t reason);
  void Seat(NetConnection connection);
  void LetGoOfSilentCallers(int64_t now);
  void ForgetCaller(NetConnection connection);
  void ShowCallers();
  void OnRefuse(const KANetMessage& message);
  void OnStart(const KANetMessage& message);
  void OnInputs(const KANetMessage& message);
  void OnChecksum(const KANetMessage& message);
  void OnResync(const KANetMessage& message);

  void OpenBeacon();
  void BeginMatch(int32_t step);
  void SendStart(int32_t step);
  void LoseConnection(int64_t now);
  void WatchStall(int64_t now);
  void WatchForOther(int64_t now);
  void TryConnect(int64_t now);
  void Malformed();
  void LogLimited(TLine line, const std::string& text);
  void RunSteps(int64_t now);
  void KeepPace(int64_t now);
  void SendInputs();
  void TakeChecksums();
  void CompareChecksums(int32_t step);
  // Keeps this side's replay up to `step` beside the log, the first time the sides' states differ
  // in a match; `state` is this side's own at that step (none when it is no longer held). Returns the
  // file's name, or empty. The name is the same on both sides but for the side's own word.
  std::string KeepDifferingReplay(int32_t step, const KAGStateBuffer* state, const char* side);
  std::string DifferingReplayName(int32_t step, const char* side) const;
  void HandOver(const std::string& why);
  // Ends the session; `shown` is the screen's text when it is not `why`.
  void Fail(const std::string& why, const std::string& shown = "");
  void LogSummary();
  void SendReliable();
  void SetNotice(const std::string& text, int64_t showMs = 0);
  static int32_t DelayFor(uint32_t roundTripMs);

  KAGame& game_;
  NetLink link_;
  KANetBeacon beacon_;
  uint16_t discoveryPort_ = kNetDiscoveryPort;
  NetMeetingClient meeting_;
  bool room_ = false;          // met through the meeting server
  NetAddress roomPath_;
  NetMeetingClient::TState meetingSeen_ = NetMeetingClient::kIdle;  // as the last pass left it        // the joiner's way to the host: the host's address or the server's
  KANetWriter writer_;
  KAGStateBuffer state_;
  std::unique_ptr<KAGRollback> rollback_;
  TPhase phase_ = kIdle;
  bool hosting_ = false;
  NetConnection peer_ = 0;  // the other player's connection
  std::array<TCaller, NetLink::kListenConnections> callers_{};
  uint64_t token_ = 0;  // the joiner's seat token
  std::string host_;
  uint16_t port_ = kNetDefaultPort;
  int32_t delay_ = 1;
  int64_t startMs_ = 0;     // clock reading of step 0 at the present pace
  int64_t since_ = 0;       // clock reading when the present phase began
  int64_t nextAttemptMs_ = 0;
  int64_t nextDelayCheckMs_ = 0;
  int64_t noticeUntilMs_ = 0;
  int32_t noticeSecond_ = -1;
  int32_t remoteStep_ = 0;
  int64_t remoteStepAt_ = 0;
  int32_t remoteAck_ = -1;
  int32_t nextCheck_ = 0;
  struct TSum {
    int32_t Step = -1;
    uint32_t Sum = 0;
  };
  std::array<TSum, 8> ownSums_{};
  std::array<TSum, 8> theirSums_{};
  int32_t checks_ = 0;  // checksums compared (host) or sent for comparison (joiner)
  int32_t malformed_ = 0;
  int32_t resyncs_ = 0;
  int64_t stalledSinceMs_ = -1;  // clock reading when the steps last stopped for want of inputs
  int64_t longestStallMs_ = 0;
  int64_t waitingSinceMs_ = -1;  // clock reading when the wait for the other player began
  int32_t lastResync_ = -1;      // the step of the last resynchronisation sent (host) or taken
  bool differingKept_ = false;   // the replays of a difference were kept this match
  bool resyncedThisFrame_ = false;
  std::array<KANetLogLine, kLineCount> lines_{};
  int8_t (*driveSource_)(int32_t step, void* context) = nullptr;
  void* driveContext_ = nullptr;
};
