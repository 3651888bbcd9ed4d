#pragma once
// An online match: one machine hosts (the left side), the other joins (the right side). Both run the
// same match of fixed steps from the host's state; only the players' inputs, tagged with their step,
// cross the network. Late inputs are absorbed by rollback, checksums every second catch a machine
// that went its own way (it takes the host's state), and a dropped connection pauses the match for
// up to 15 s before the computer takes the missing side over.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/kex_object.h"
#include "game/app_net_protocol.h"
#include "game/app_game_state.h"
#include "net/net_link.h"

class KAGame;
class KAGRollback;

class KANetSession : public KEXObject, private NetLinkListener {
 public:
  enum TPhase { kIdle, kWaiting, kHandshake, kPlaying, kLost, kEnded };

  static constexpr int64_t kGraceMs = 15000;     // a dropped player may come back this long
  static constexpr int32_t kChecksumSteps = 100;  // once a second

  KANetSession(KEXObject* parent, KAGame& game);
  ~KANetSession() override;

  // Waits for a player on this UDP port; the match is shown, still, until one comes.
  void Host(uint16_t port);
  // Connects to a host: a name or address and a port.
  void Join(const std::string& host, uint16_t port);
  // Splits "HOST[:PORT]" (the port 24680 when left out); false when the port is no port number.
  static bool ParseAddress(const std::string& text, std::string& host, uint16_t& port);

  // One pass of the frame loop in place of the game's own update: the network, the steps due since
  // the last pass, the inputs and checksums sent. Once the session has ended the game runs alone.
  void UpdateFrame();
  // Ends an online match on this side; the other side is told.
  void Leave();

  TPhase Phase() const { return phase_; }
  bool InMatch() const { return phase_ == kPlaying || phase_ == kLost; }
  const KAGRollback* Rollback() const { return rollback_.get(); }
  int32_t InputDelay() const { return delay_; }
  int32_t MalformedPackets() const { return malformed_; }
  int32_t Resyncs() const { return resyncs_; }
  // The longest time the match stood still because the other side's inputs were too far behind.
  int64_t LongestStallMs() const { return longestStallMs_; }
  uint16_t LocalPort() const { return link_.LocalPort(); }
  // The drive of the local player from the keys of either side and the pads, -127 ... 127.
  int8_t LocalDrive() const;
  // Tests hand in the local drive instead of the devices.
  void SetDriveSource(int8_t (*source)(int32_t step, void* context), void* context) {
    driveSource_ = source;
    driveContext_ = context;
  }

 private:
  void LinkConnected() override;
  void LinkDisconnected() override;
  void LinkReceived(const uint8_t* data, size_t size) override;
  void OnHello(const KANetMessage& message);
  void OnRefuse(const KANetMessage& message);
  void OnStart(const KANetMessage& message);
  void OnInputs(const KANetMessage& message);
  void OnChecksum(const KANetMessage& message);
  void OnResync(const KANetMessage& message);

  void BeginMatch(int32_t step);
  void SendStart();
  void RunSteps(int64_t now);
  void KeepPace(int64_t now);
  void SendInputs();
  void TakeChecksums();
  void CompareChecksums(int32_t step);
  void WatchLostLink(int64_t now);
  void HandOver(const std::string& why);
  void Fail(const std::string& why);
  void LogSummary();
  void SendReliable();
  void SetNotice(const std::string& text, int64_t showMs = 0);
  uint32_t RulesChecksum() const;
  static int32_t DelayFor(uint32_t roundTripMs);

  KAGame& game_;
  NetLink link_;
  KANetWriter writer_;
  KAGStateBuffer state_;
  std::unique_ptr<KAGRollback> rollback_;
  TPhase phase_ = kIdle;
  bool hosting_ = false;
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
  int8_t (*driveSource_)(int32_t step, void* context) = nullptr;
  void* driveContext_ = nullptr;
};
