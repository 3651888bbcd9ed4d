#include "game/app_net_session.h"

#include <algorithm>
#include <cmath>

#include "app/app_constant.h"
#include "app/app_ini.h"
#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "game/app_game_main.h"
#include "game/app_game_player.h"
#include "game/app_game_rollback.h"
#include "platform/platform_clock.h"

namespace {
constexpr int64_t kStepMs = 10;
constexpr int32_t kMostStepsPerFrame = 8;  // a longer stall is not made up in one burst
constexpr int64_t kConnectMs = 10000;      // a host that has not answered by then is not there
constexpr int64_t kRetryMs = 2000;
constexpr int64_t kNoticeMs = 5000;
constexpr int32_t kMalformedLogEvery = 100;
constexpr uint32_t kDelayMarginMs = 10;

int64_t Now() { return platform::ClockMilliseconds(); }

std::string VersionText(uint16_t protocol, std::string_view version) {
  return "Karom " + std::string(version) + " (protocol " + std::to_string(protocol) + ")";
}
}  // namespace

KANetSession::KANetSession(KEXObject* parent, KAGame& game) : KEXObject(parent, "Net Session"), game_(game) {}

KANetSession::~KANetSession() {
  if (InMatch() || phase_ == kWaiting || phase_ == kHandshake) Leave();
}

bool KANetSession::ParseAddress(const std::string& text, std::string& host, uint16_t& port) {
  const size_t colon = text.rfind(':');
  host = text.substr(0, colon);
  port = kNetDefaultPort;
  if (host.empty()) return false;
  if (colon == std::string::npos) return true;
  const std::string digits = text.substr(colon + 1);
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), isDigit)) return false;
  const int value = std::stoi(digits);
  if (value < 1 || value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

uint32_t KANetSession::RulesChecksum() const {
  const KAIni& settings = game_.Settings();
  const float rules[] = {settings.MaxPaddleSpeed,   settings.HitZoneAngleDeviation,     settings.TopSpinIntensity,
                         settings.BallStartSpeed,   settings.BallSpeedUpTimer,          settings.BallSpeedUpIncrease,
                         settings.BallSteepestAngle, settings.BallSteepestAngleHitPaddle, settings.BallMaximumAngularSpeed,
                         settings.BallAngularSpeedDecrease};
  KAGStateBuffer bytes;
  for (float rule : rules) bytes.PutFloat(rule);
  return bytes.Checksum();
}

int32_t KANetSession::DelayFor(uint32_t roundTripMs) {
  // About half the round trip, in steps: a late input then seldom needs more than a short rollback.
  return std::clamp(static_cast<int32_t>((roundTripMs + 19) / 20), 1, 3);
}

void KANetSession::SetNotice(const std::string& text, int64_t showMs) {
  game_.Notice = text;
  noticeUntilMs_ = showMs > 0 ? Now() + showMs : 0;
}

// ---------------------------------------------------------------------------------------------
// Starting

void KANetSession::Host(uint16_t port) {
  hosting_ = true;
  port_ = port;
  rollback_ = std::make_unique<KAGRollback>(game_, 1);
  game_.NewSteppedGame(static_cast<uint32_t>(platform::PerformanceCounter()));
  std::string error;
  if (!link_.Listen(port, error)) {
    Fail("Cannot host: " + error);
    return;
  }
  phase_ = kWaiting;
  since_ = Now();
  KEXConsole::Log("Online: hosting on UDP port " + std::to_string(port));
  SetNotice("Waiting for a player on port " + std::to_string(port));
}

void KANetSession::Join(const std::string& host, uint16_t port) {
  hosting_ = false;
  host_ = host;
  port_ = port;
  rollback_ = std::make_unique<KAGRollback>(game_, 2);
  game_.NewSteppedGame(0);
  std::string error;
  if (!link_.Connect(host, port, error)) {
    Fail("Cannot join: " + error);
    return;
  }
  phase_ = kWaiting;
  since_ = Now();
  nextAttemptMs_ = since_ + kRetryMs;
  KEXConsole::Log("Online: joining " + host + ":" + std::to_string(port));
  SetNotice("Connecting to " + host + ":" + std::to_string(port));
}

void KANetSession::BeginMatch(int32_t step) {
  const int64_t now = Now();
  delay_ = DelayFor(link_.RoundTripMs());
  rollback_->Begin(step);
  for (int32_t s = step; s < step + delay_; ++s) rollback_->SetLocalInput(s, 0);
  startMs_ = now - step * kStepMs;
  remoteStep_ = step;
  remoteStepAt_ = now;
  remoteAck_ = step - 1;
  nextDelayCheckMs_ = now + 1000;
  nextCheck_ = (step / kChecksumSteps + 1) * kChecksumSteps;
  ownSums_.fill(TSum{});
  theirSums_.fill(TSum{});
  stalledSinceMs_ = -1;
  phase_ = kPlaying;
  game_.StepDriven = true;
  SetNotice("");
  KEXConsole::Log("Online: the match runs from step " + std::to_string(step) + " with an input delay of " +
                  std::to_string(delay_) + " steps (round trip " + std::to_string(link_.RoundTripMs()) + " ms)");
}

void KANetSession::SendStart() {
  const int32_t step = phase_ == kLost ? rollback_->NextStep() : 0;
  SaveGameState(game_, state_);
  writer_.Start(step, state_.Data(), state_.Size());
  SendReliable();
  BeginMatch(step);
}

void KANetSession::SendReliable() {
  link_.Send(writer_.Data(), writer_.Size(), true);
  link_.Flush();
}

// ---------------------------------------------------------------------------------------------
// Frame

void KANetSession::UpdateFrame() {
  if (phase_ != kIdle && phase_ != kEnded) {
    link_.Service(*this);
    if (phase_ != kEnded && game_.MenuActionPressed("Quit")) Leave();
  }
  const int64_t now = Now();
  if (noticeUntilMs_ > 0 && now >= noticeUntilMs_) SetNotice("");
  KEXTimer* timer = kex()->Timer;
  const float frameTime = timer->FrameTime;
  switch (phase_) {
    case kPlaying:
      RunSteps(now);
      KeepPace(now);
      SendInputs();
      TakeChecksums();
      break;
    case kLost:
      WatchLostLink(now);
      break;
    case kWaiting:
    case kHandshake:
      if (hosting_) break;
      if (now - since_ > kConnectMs) {
        Fail("No answer from " + host_ + ":" + std::to_string(port_));
      } else if (!link_.IsConnected() && now >= nextAttemptMs_) {
        std::string error;
        link_.Connect(host_, port_, error);
        nextAttemptMs_ = now + kRetryMs;
      }
      break;
    case kIdle:
    case kEnded:
      game_.UpdateFrame();
      break;
  }
  timer->SetFrameTime(frameTime);  // the presentation goes on by the measured frame
  link_.Flush();
}

int8_t KANetSession::LocalDrive() const {
  const KAIni& settings = game_.Settings();
  float drive = 0.0f;
  for (int32_t side = 1; side <= 2; ++side) {
    const TPlayerSettings& player = side == 1 ? settings.Player1 : settings.Player2;
    const char* group = side == 1 ? "Player1" : "Player2";
    if (player.Keyboard) {
      if (game_.ActionDown("Up", group)) drive = -1.0f;
      if (game_.ActionDown("Down", group)) drive = 1.0f;
    }
    drive += game_.PadSteering(side);
  }
  drive = std::clamp(drive, -1.0f, 1.0f);
  return static_cast<int8_t>(std::lround(drive * 127.0f));
}

void KANetSession::RunSteps(int64_t now) {
  rollback_->Settle();
  int32_t due = static_cast<int32_t>((now - startMs_) / kStepMs);
  if (due - rollback_->NextStep() > kMostStepsPerFrame) {
    // Far behind the clock (a stall): go on from here rather than race through the gap.
    startMs_ += (due - rollback_->NextStep() - kMostStepsPerFrame) * kStepMs;
    due = rollback_->NextStep() + kMostStepsPerFrame;
  }
  const int8_t drive = driveSource_ ? 0 : LocalDrive();
  while (rollback_->NextStep() < due) {
    const int32_t step = rollback_->NextStep();
    for (int32_t s = step; s <= step + delay_; ++s) {
      if (!rollback_->HasLocalInput(s)) rollback_->SetLocalInput(s, driveSource_ ? driveSource_(s, driveContext_) : drive);
    }
    if (!rollback_->CanAdvance()) {  // too far ahead of the other side: wait for its inputs
      if (stalledSinceMs_ < 0) stalledSinceMs_ = now;
      longestStallMs_ = std::max(longestStallMs_, now - stalledSinceMs_);
      return;
    }
    rollback_->Advance();
    stalledSinceMs_ = -1;
  }
}

void KANetSession::KeepPace(int64_t now) {
  // The side that runs ahead of the other slows down by a millisecond a frame until they meet.
  const uint32_t roundTrip = link_.RoundTripMs();
  const int64_t theirs = remoteStep_ + (now - remoteStepAt_ + roundTrip / 2) / kStepMs;
  if (rollback_->NextStep() > theirs + 1) startMs_ += 1;
  if (now < nextDelayCheckMs_) return;
  // The round trip measured at the start is rough; the delay follows it once a second, and comes
  // down only with some room, so that it does not flicker at a boundary.
  nextDelayCheckMs_ = now + 1000;
  const int32_t up = DelayFor(roundTrip);
  const int32_t down = DelayFor(roundTrip + kDelayMarginMs);
  const int32_t delay = up > delay_ ? up : (down < delay_ ? down : delay_);
  if (delay == delay_) return;
  delay_ = delay;
  KEXConsole::Log("Online: input delay now " + std::to_string(delay_) + " steps (round trip " +
                  std::to_string(roundTrip) + " ms)");
}

void KANetSession::SendInputs() {
  const int32_t last = rollback_->NextStep() + delay_ - 1;  // every local input up to here is set
  const int32_t first = std::max(remoteAck_ + 1, last - kNetMostInputs + 1);
  const int32_t count = std::max(0, last - first + 1);
  int8_t drives[kNetMostInputs];
  for (int32_t i = 0; i < count; ++i) drives[i] = rollback_->LocalInput(first + i);
  writer_.Inputs(rollback_->ConfirmedRemote(), rollback_->NextStep(), first, drives, count);
  link_.Send(writer_.Data(), writer_.Size(), false);
}

void KANetSession::TakeChecksums() {
  while (nextCheck_ <= rollback_->LatestFinalStep()) {
    const int32_t step = nextCheck_;
    nextCheck_ += kChecksumSteps;
    const KAGStateBuffer* state = rollback_->FinalState(step);
    if (state == nullptr) continue;
    if (hosting_) {
      ownSums_[static_cast<size_t>(step / kChecksumSteps) % ownSums_.size()] = {step, state->Checksum()};
      CompareChecksums(step);
    } else {
      writer_.Checksum(step, state->Checksum());
      SendReliable();
      ++checks_;
    }
  }
}

void KANetSession::CompareChecksums(int32_t step) {
  const size_t slot = static_cast<size_t>(step / kChecksumSteps) % ownSums_.size();
  TSum& own = ownSums_[slot];
  TSum& theirs = theirSums_[slot];
  if (own.Step != step || theirs.Step != step) return;
  const bool differ = own.Sum != theirs.Sum;
  char sums[40];
  std::snprintf(sums, sizeof sums, "%08x here, %08x there", own.Sum, theirs.Sum);
  own.Step = theirs.Step = -1;
  ++checks_;
  if (!differ) return;
  const int32_t from = rollback_->LatestFinalStep();
  const KAGStateBuffer* state = rollback_->FinalState(from);
  KEXConsole::Log("Online: the match states differ at step " + std::to_string(step) + " (" + sums +
                  "); both sides go on from the host's state of step " + std::to_string(from));
  if (state == nullptr) return;
  writer_.Resync(from, state->Data(), state->Size());
  SendReliable();
  ++resyncs_;
}

void KANetSession::WatchLostLink(int64_t now) {
  const int64_t left = kGraceMs - (now - since_);
  if (left <= 0) {
    HandOver("The other player did not come back: the computer plays their side");
    return;
  }
  const int32_t seconds = static_cast<int32_t>((left + 999) / 1000);
  if (seconds != noticeSecond_) {
    noticeSecond_ = seconds;
    SetNotice("Connection lost: waiting for the other player (" + std::to_string(seconds) + " s)");
  }
  if (!hosting_ && !link_.IsConnected() && now >= nextAttemptMs_) {
    std::string error;
    link_.Connect(host_, port_, error);
    nextAttemptMs_ = now + kRetryMs;
  }
}

// ---------------------------------------------------------------------------------------------
// Endings

void KANetSession::Leave() {
  if (phase_ == kIdle || phase_ == kEnded) return;
  const bool inMatch = InMatch();
  writer_.Leave();
  SendReliable();
  link_.Close();
  phase_ = kEnded;
  game_.StepDriven = false;
  KEXConsole::Log("Online: left the match");
  if (inMatch) LogSummary();
  SetNotice("");
  if (!inMatch) {
    game_.SetState(kStateMainMenu);
    return;
  }
  // Only this side's player may enter the high-score table here.
  if (KAGPlayer* other = game_.GetPlayer(hosting_ ? 2 : 1)) other->Control = kControlComputer;
  game_.MenuItem = kMenuQuit;
  game_.EndMatch();
}

void KANetSession::HandOver(const std::string& why) {
  if (KAGPlayer* other = game_.GetPlayer(hosting_ ? 2 : 1)) other->Control = kControlComputer;
  game_.StepDriven = false;
  link_.Close();
  phase_ = kEnded;
  KEXConsole::Log("Online: " + why);
  LogSummary();
  SetNotice(why, kNoticeMs);
}

void KANetSession::LogSummary() {
  KEXConsole::Log("Online: the match ended at step " + std::to_string(rollback_->NextStep()) + "; " +
                  std::to_string(checks_) + " checksums compared, " + std::to_string(resyncs_) +
                  " resynchronisations, " + std::to_string(malformed_) + " malformed packets dropped");
}

void KANetSession::Fail(const std::string& why) {
  link_.Close();
  phase_ = kEnded;
  game_.StepDriven = false;
  game_.SetState(kStateMainMenu);
  KEXConsole::Log("Online: " + why);
  SetNotice("");
  game_.ShowOnlineError(why);
}

// ---------------------------------------------------------------------------------------------
// The link's news

void KANetSession::LinkConnected() {
  if (phase_ == kWaiting) {
    phase_ = kHandshake;
  }
  if (hosting_) return;  // the joiner speaks first
  writer_.Hello(kNetProtocol, ka::kApplicationVersion, RulesChecksum());
  SendReliable();
}

void KANetSession::LinkDisconnected() {
  const int64_t now = Now();
  if (phase_ == kPlaying) {
    phase_ = kLost;
    since_ = now;
    noticeSecond_ = -1;
    nextAttemptMs_ = now + kRetryMs;
    KEXConsole::Log("Online: the connection is lost; waiting up to 15 s for the other player");
    return;
  }
  if (phase_ == kHandshake) phase_ = kWaiting;  // a host waits for the next caller; a joiner tries again
}

void KANetSession::LinkReceived(const uint8_t* data, size_t size) {
  KANetMessage message;
  bool understood = ReadNetMessage(data, size, message);
  if (understood) {
    switch (message.Kind) {
      case kNetHello: understood = hosting_; if (understood) OnHello(message); break;
      case kNetWelcome:
        understood = !hosting_;
        if (understood) KEXConsole::Log("Online: connected to " + VersionText(message.Protocol, message.Version));
        break;
      case kNetRefuse: understood = !hosting_; if (understood) OnRefuse(message); break;
      case kNetStart: understood = !hosting_; if (understood) OnStart(message); break;
      case kNetInputs: OnInputs(message); break;
      case kNetChecksum: understood = hosting_; if (understood) OnChecksum(message); break;
      case kNetResync: understood = !hosting_; if (understood) OnResync(message); break;
      case kNetLeave:
        if (InMatch()) {
          HandOver("The other player left the match: the computer plays their side");
        } else {
          Fail("The other side ended the connection");
        }
        break;
    }
  }
  if (understood) return;
  // Dropped and counted, never acted on.
  if (malformed_++ % kMalformedLogEvery == 0) {
    KEXConsole::Log("Online: a malformed packet was dropped (" + std::to_string(malformed_) + " so far)");
  }
}

void KANetSession::OnHello(const KANetMessage& message) {
  if (phase_ != kHandshake && phase_ != kLost) return;
  uint8_t refusal = 0;
  if (message.Protocol != kNetProtocol || message.Version != ka::kApplicationVersion) {
    refusal = kRefuseVersion;
    KEXConsole::Log("Online: a player with " + VersionText(message.Protocol, message.Version) +
                    " was turned away; this is " + VersionText(kNetProtocol, ka::kApplicationVersion));
  } else if (message.Rules != RulesChecksum()) {
    refusal = kRefuseRules;
    KEXConsole::Log("Online: a player with other GAMEPLAY settings was turned away");
  }
  if (refusal != 0) {
    writer_.Refuse(refusal, kNetProtocol, ka::kApplicationVersion);
    SendReliable();
    link_.Hangup();
    if (phase_ == kHandshake) phase_ = kWaiting;
    return;
  }
  writer_.Welcome(kNetProtocol, ka::kApplicationVersion);
  SendReliable();
  KEXConsole::Log("Online: a player joined");
  SendStart();
}

void KANetSession::OnRefuse(const KANetMessage& message) {
  if (message.Reason == kRefuseVersion) {
    Fail("The host runs " + VersionText(message.Protocol, message.Version) + "; this is " +
         VersionText(kNetProtocol, ka::kApplicationVersion));
  } else {
    Fail("The host plays with other GAMEPLAY settings");
  }
}

void KANetSession::OnStart(const KANetMessage& message) {
  if (phase_ != kHandshake && phase_ != kLost) return;
  state_.Assign(message.State, message.StateSize);
  if (!LoadGameState(game_, state_)) {
    ++malformed_;
    Fail("The host sent a match that cannot be read");
    return;
  }
  BeginMatch(message.Step);
}

void KANetSession::OnInputs(const KANetMessage& message) {
  if (phase_ != kPlaying) return;
  const int32_t lastLocal = rollback_->NextStep() + delay_ - 1;
  remoteAck_ = std::clamp(message.Ack, remoteAck_, lastLocal);
  if (message.Step > remoteStep_) {
    remoteStep_ = message.Step;
    remoteStepAt_ = Now();
  }
  for (int32_t i = 0; i < message.Count; ++i) rollback_->AddRemoteInput(message.First + i, message.Drives[i]);
}

void KANetSession::OnChecksum(const KANetMessage& message) {
  if (phase_ != kPlaying) return;
  theirSums_[static_cast<size_t>(message.Step / kChecksumSteps) % theirSums_.size()] = {message.Step, message.Checksum};
  CompareChecksums(message.Step);
}

void KANetSession::OnResync(const KANetMessage& message) {
  if (phase_ != kPlaying) return;
  if (!rollback_->Resync(message.Step, message.State, message.StateSize)) {
    ++malformed_;
    return;
  }
  ++resyncs_;
  KEXConsole::Log("Online: the host's state of step " + std::to_string(message.Step) + " replaces this side's");
}
