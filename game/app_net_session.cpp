/*
 * Runs one online match between a host and a joiner over a NetLink, in phases: kMeeting while a
 * meeting server pairs them by room code, kWaiting and kHandshake while the joiner connects and
 * says Hello or Rejoin, kPlaying while both step the game through KAGRollback, kLost while a
 * dropped player may come back, and kEnded. UpdateFrame, called once a frame, services the link,
 * whose callbacks move the phase, then does that phase's work. The host holds the match: it sends
 * Start with its state and a seat token, compares the joiner's checksums and answers a difference
 * with a Resync. Leave, HandOver and Fail are the only ways to kEnded.
 */
#include "game/app_net_session.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "engine/services/file_file.h"
#include "game/app_game_main.h"
#include "game/app_game_player.h"
#include "game/app_game_rollback.h"
#include "net/net_meeting_protocol.h"
#include "platform/platform_addresses.h"
#include "platform/platform_clock.h"

namespace {
// Length of one step: step n is due 10 * n ms after startMs_, so a match runs 100 steps a second.
constexpr int64_t kStepMs = 10;
constexpr int32_t kMostStepsPerFrame = 8;  // a longer stall is not made up in one burst
constexpr int64_t kConnectMs = 10000;      // a host that has not started a match by then is not there
// Gap between the joiner's connection attempts in TryConnect.
constexpr int64_t kRetryMs = 2000;
// How long a notice given with a time, such as HandOver's, stays on screen.
constexpr int64_t kNoticeMs = 5000;
// Added to the round trip before the input delay may come down; see KeepPace.
constexpr uint32_t kDelayMarginMs = 10;

int64_t Now() { return platform::ClockMilliseconds(); }

// Used in logs and refusal texts; the version comes from this build or from a received packet.
std::string VersionText(uint16_t protocol, std::string_view version) {
  return "Karom " + std::string(version) + " (protocol " + std::to_string(protocol) + ")";
}

// The build's version: both sides must run the same.
constexpr const char* kThisVersion = KAROM_VERSION;

std::string ThisVersion() { return VersionText(kNetProtocol, kThisVersion); }

// A secret no caller can guess: the seat token.
uint64_t NewToken() {
  // Two draws are combined, the first shifted into the upper 32 bits; a zero token is drawn again.
  std::random_device source;
  uint64_t token = 0;
  while (token == 0) token = (static_cast<uint64_t>(source()) << 32) ^ source();
  return token;
}

// The text with the name in it cut for the screen.
std::string WithShownName(std::string text, const std::string& name) {
  // Only the first occurrence of the name is shortened; an empty name leaves the text unchanged.
  const size_t at = name.empty() ? std::string::npos : text.find(name);
  if (at != std::string::npos) text.replace(at, name.size(), KANetSession::ShownName(name));
  return text;
}
}  // namespace

KANetSession::KANetSession(KEXObject* parent, KAGame& game) : KEXObject(parent, "Net Session"), game_(game) {}

KANetSession::~KANetSession() {
  // A session destroyed while meeting, waiting, connecting or in a match goes through Leave, which
  // sends Leave and closes the link.
  if (InMatch() || phase_ == kMeeting || phase_ == kWaiting || phase_ == kHandshake) Leave();
}

bool KANetSession::ParsePort(const std::string& text, uint16_t& port) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  // At most five digits keeps stoi from overflowing; the range check then turns away 0 and values
  // such as 70000. Leading zeros pass: "080" gives port 80.
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), isDigit)) return false;
  const int value = std::stoi(text);
  if (value < 1 || value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

bool KANetSession::ParseAddress(const std::string& text, std::string& host, uint16_t& port) {
  return ParseAddress(text, host, port, kNetDefaultPort);
}

bool KANetSession::ParseServerAddress(const std::string& text, std::string& host, uint16_t& port) {
  return ParseAddress(text, host, port, kMeetingDefaultPort);
}

// Blanks and tabs are dropped and ASCII letters raised to capitals, so "ab 12c" becomes "AB12C";
// IsRoomCode then judges the result.
bool KANetSession::NormalizeRoomCode(const std::string& typed, std::string& code) {
  code.clear();
  for (char c : typed) {
    if (c == ' ' || c == '\t') continue;
    code += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return IsRoomCode(code);
}

// Takes "[v6]" or "[v6]:port", "host:port" with exactly one colon, or anything else as a bare host
// with defaultPort; a bare IPv6 address such as ::1 has several colons and so keeps the default.
// "host:" fails in ParsePort, and "[::1]x" fails for the text after the bracket.
bool KANetSession::ParseAddress(const std::string& text, std::string& host, uint16_t& port, uint16_t defaultPort) {
  port = defaultPort;
  std::string portText;
  bool hasPort = false;
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    if (close == std::string::npos) return false;
    host = text.substr(1, close - 1);
    const std::string rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      hasPort = true;
      portText = rest.substr(1);
    }
  } else if (std::count(text.begin(), text.end(), ':') == 1) {
    const size_t colon = text.find(':');
    host = text.substr(0, colon);
    hasPort = true;
    portText = text.substr(colon + 1);
  } else {
    host = text;  // a name, an IPv4 address or a bare IPv6 address
  }
  // An empty host fails, as in ":24680" or "[]".
  if (host.empty()) return false;
  return !hasPort || ParsePort(portText, port);
}

// A longer name keeps kLongestShownName - 3 characters and gains "...", so the result is exactly
// kLongestShownName long.
std::string KANetSession::ShownName(const std::string& name) {
  if (name.size() <= kLongestShownName) return name;
  return name.substr(0, kLongestShownName - 3) + "...";
}

// Hello and Rejoin carry this checksum and Refused compares it with the host's, so both sides
// simulate with the same GAMEPLAY values. The order of the array is part of that agreement:
// reordering it changes the checksum.
uint32_t KANetSession::RulesChecksum(const TGameplaySettings& settings) {
  const float rules[] = {settings.MaxPaddleSpeed,   settings.HitZoneAngleDeviation,     settings.TopSpinIntensity,
                         settings.BallStartSpeed,   settings.BallSpeedUpTimer,          settings.BallSpeedUpIncrease,
                         settings.BallSteepestAngle, settings.BallSteepestAngleHitPaddle, settings.BallMaximumAngularSpeed,
                         settings.BallAngularSpeedDecrease};
  KAGStateBuffer bytes;
  for (float rule : rules) bytes.PutFloat(rule);
  return bytes.Checksum();
}

// Round trip in ms over 20, rounded up, kept to 1..3: 0 ms gives 1 step, 30 ms gives 49 / 20 = 2,
// 45 ms gives 64 / 20 = 3, and anything longer stays 3.
int32_t KANetSession::DelayFor(uint32_t roundTripMs) {
  // About half the round trip, in steps: a late input then seldom needs more than a short rollback.
  return std::clamp(static_cast<int32_t>((roundTripMs + 19) / 20), 1, 3);
}

// A showMs of 0 keeps the notice until the next SetNotice; otherwise UpdateFrame clears it once
// the time has passed.
void KANetSession::SetNotice(const std::string& text, int64_t showMs) {
  game_.Notice = text;
  noticeUntilMs_ = showMs > 0 ? Now() + showMs : 0;
}

// Each TLine has its own KANetLogLine, so a flood of one message does not hold back the others.
void KANetSession::LogLimited(TLine line, const std::string& text) {
  KANetLogLine& limit = lines_[line];
  if (limit.Due(Now())) KEXConsole::Log(limit.Counted(text));
}

// The total counts every dropped packet, written or not, and also feeds LogSummary.
void KANetSession::Malformed() {
  ++malformed_;
  // Dropped and counted, never acted on.
  if (lines_[kLineMalformed].Due(Now())) {
    KEXConsole::Log("Online: a malformed packet was dropped (" + std::to_string(malformed_) + " so far)");
  }
}

// ---------------------------------------------------------------------------------------------
// Starting

void KANetSession::Host(uint16_t port) {
  // The host plays side 1 and seeds its game from the performance counter; the joiner's game is
  // replaced by this state through Start.
  hosting_ = true;
  port_ = port;
  rollback_ = std::make_unique<KAGRollback>(game_, 1);
  game_.NewSteppedGame(static_cast<uint32_t>(platform::PerformanceCounter()));
  std::string error;
  if (!link_.Listen(port, error)) {
    Fail("Cannot host: " + error);
    return;
  }
  // Made once per hosting and sent in every Start; a Rejoin must show it.
  token_ = NewToken();
  phase_ = kWaiting;
  since_ = Now();
  KEXConsole::Log("Online: hosting on UDP port " + std::to_string(port));
  SetNotice("Waiting for a player on port " + std::to_string(port));
  // After Listen, so the beacon can announce the port the link holds.
  OpenBeacon();
}

void KANetSession::OpenBeacon() {
  // A discovery port of 0 means no offering on the local network.
  if (discoveryPort_ == 0) return;
  std::string error;
  if (beacon_.Open(discoveryPort_, link_.LocalPort(), platform::MachineName(), error)) {
    KEXConsole::Log("Online: the game is offered on the local network (UDP port " + std::to_string(discoveryPort_) + ")");
  } else {
    KEXConsole::Log("Online: the game cannot be offered on the local network: " + error);
  }
}

void KANetSession::Join(const std::string& host, uint16_t port) {
  hosting_ = false;
  host_ = host;
  port_ = port;
  // The joiner plays side 2; its own seed does not matter, as Start loads the host's state.
  rollback_ = std::make_unique<KAGRollback>(game_, 2);
  game_.NewSteppedGame(0);
  std::string error;
  if (!link_.Connect(host, port, error)) {
    Fail("Cannot join: " + error, WithShownName("Cannot join: " + error, host));
    return;
  }
  phase_ = kWaiting;
  since_ = Now();
  // The first Connect is already under way, so the next attempt waits kRetryMs.
  nextAttemptMs_ = since_ + kRetryMs;
  KEXConsole::Log("Online: joining " + host + ":" + std::to_string(port));
  SetNotice("Connecting to " + ShownName(host) + ":" + std::to_string(port));
}

// Shared start of both room paths. Every failure has already called Fail when it returns false, so
// the callers only return; on success the session is in kMeeting with room_ set.
bool KANetSession::StartMeeting(const std::string& server, const std::string& what, NetAddress& address,
                                std::string& name) {
  std::string host;
  uint16_t port = kMeetingDefaultPort;
  if (server.empty()) {
    Fail("Cannot " + what + ": no meeting server is set; give --server HOST[:PORT] or set one in the options");
    return false;
  }
  if (!ParseServerAddress(server, host, port)) {
    Fail("Cannot " + what + ": \"" + server + "\" is no server address (HOST or HOST:PORT)",
         "Cannot " + what + ": " + ShownName(server) + " is no server address");
    return false;
  }
  name = host + ":" + std::to_string(port);
  std::string error;
  if (!NetAddress::Resolve(host, port, address, error)) {
    Fail("Cannot " + what + ": the meeting server's " + error, WithShownName("Cannot " + what + ": " + error, host));
    return false;
  }
  room_ = true;
  phase_ = kMeeting;
  since_ = Now();
  return true;
}

void KANetSession::CreateRoom(const std::string& server) {
  hosting_ = true;
  rollback_ = std::make_unique<KAGRollback>(game_, 1);
  game_.NewSteppedGame(static_cast<uint32_t>(platform::PerformanceCounter()));
  NetAddress address;
  std::string name;
  if (!StartMeeting(server, "create a room", address, name)) return;
  std::string error;
  // Port 0 is passed, and the port the link actually took is read back through LocalPort for the
  // meeting server and the logs.
  if (!link_.Listen(0, error)) {
    Fail("Cannot create a room: " + error);
    return;
  }
  port_ = link_.LocalPort();
  token_ = NewToken();
  meeting_.Create(link_, address, name, kNetProtocol, kThisVersion, Now());
  KEXConsole::Log("Online: asking the meeting server at " + name + " for a room (UDP port " + std::to_string(port_) + ")");
  SetNotice("Asking " + ShownName(name) + " for a room");
}

void KANetSession::JoinRoom(const std::string& server, const std::string& code) {
  hosting_ = false;
  rollback_ = std::make_unique<KAGRollback>(game_, 2);
  game_.NewSteppedGame(0);
  std::string wanted;
  if (!NormalizeRoomCode(code, wanted)) {
    Fail("Cannot join: \"" + code + "\" is no room code (5 letters and digits, as the host's screen shows it)",
         "Cannot join: " + ShownName(code) + " is no room code");
    return;
  }
  NetAddress address;
  std::string name;
  if (!StartMeeting(server, "join room " + wanted, address, name)) return;
  std::string error;
  // Open rather than Connect: the host's address is not known until the meeting server finds a
  // path.
  if (!link_.Open(error)) {
    Fail("Cannot join room " + wanted + ": " + error);
    return;
  }
  meeting_.Join(link_, address, name, wanted, kNetProtocol, kThisVersion, Now());
  KEXConsole::Log("Online: joining room " + wanted + " on the meeting server at " + name);
  SetNotice("Joining room " + wanted);
}

void KANetSession::LinkDatagram(const NetAddress& from, const uint8_t* data, size_t size) {
  // Datagrams outside a connection matter only while a room is in use; then the meeting client
  // reads them.
  if (room_) meeting_.Received(from, data, size, Now());
}

// The meeting of the two players, up to the joiner's connection.
void KANetSession::UpdateMeeting(int64_t now) {
  // The state before this update is kept so that each log below fires once, on entering its state,
  // not every frame.
  const NetMeetingClient::TState before = meetingSeen_;
  meeting_.Update(now);
  const NetMeetingClient::TState state = meetingSeen_ = meeting_.State();
  if (state == NetMeetingClient::kFailed) {
    Fail(meeting_.Failure());
    return;
  }
  // The host's room is registered: from now on UpdateFrame calls WatchRoom in kWaiting and
  // kHandshake instead of this.
  if (hosting_ && state == NetMeetingClient::kWaiting) {
    meetingSeen_ = state;
    phase_ = kWaiting;
    KEXConsole::Log("Online: room " + meeting_.Code() + " created; waiting for a player");
    SetNotice("Room code: " + meeting_.Code() + "  waiting for a player");
    return;
  }
  if (!hosting_ && state == NetMeetingClient::kProbing && before != NetMeetingClient::kProbing) {
    KEXConsole::Log("Online: met the host of room " + meeting_.Code() + " at " + meeting_.OtherPublic().Text() +
                    "; looking for a direct path");
    SetNotice("Looking for a path to the host");
  }
  if (!hosting_ && state == NetMeetingClient::kRelayAsking && before != NetMeetingClient::kRelayAsking) {
    KEXConsole::Log("Online: no direct path to the host within 3 s; asking the meeting server to relay");
  }
  // Only a found path, direct or through the server's relay, moves the joiner on to connecting.
  if (state != NetMeetingClient::kDirect && state != NetMeetingClient::kRelayed) return;
  roomPath_ = meeting_.Path();
  host_ = roomPath_.Text();
  KEXConsole::Log(state == NetMeetingClient::kDirect ? "Online: direct path to the host at " + host_
                                                       : "Online: the meeting server relays the match");
  // The connection goes over the room's path, and the kConnectMs timeout and retries start over
  // from now.
  link_.ConnectTo(roomPath_);
  phase_ = kWaiting;
  since_ = now;
  nextAttemptMs_ = now + kRetryMs;
  SetNotice("Connecting to the host");
}

// The host's room while it waits: the server's news of a joiner, and the probes.
void KANetSession::WatchRoom(int64_t now) {
  const NetMeetingClient::TState before = meetingSeen_;
  meeting_.Update(now);
  const NetMeetingClient::TState state = meetingSeen_ = meeting_.State();
  if (state == NetMeetingClient::kFailed) {
    Fail(meeting_.Failure());
  } else if (state == NetMeetingClient::kProbing && before != NetMeetingClient::kProbing) {
    KEXConsole::Log("Online: a player joined room " + meeting_.Code() + " from " + meeting_.OtherPublic().Text() +
                    "; looking for a direct path");
  }
}

void KANetSession::LogPath() {
  // A peer address equal to the meeting server's means the server relays the traffic.
  const uint32_t roundTrip = link_.RoundTripMs(peer_);
  const NetAddress at = link_.PeerAddress(peer_);
  const bool relayed = at == meeting_.Server();
  KEXConsole::Log("Online: path " + std::string(relayed ? "relayed through the meeting server" : "direct to " + at.Text()) +
                  ", round trip " + std::to_string(roundTrip) + " ms");
  // A direct match needs the room no longer.
  if (!hosting_ && !relayed) meeting_.Leave();
}

// Sets every per-match counter afresh, for a new match at step 0 and for a resumed one at a later
// step alike.
void KANetSession::BeginMatch(int32_t step) {
  const int64_t now = Now();
  // Taken from the round trip the link has measured so far; KeepPace adjusts it later.
  delay_ = DelayFor(link_.RoundTripMs(peer_));
  rollback_->Begin(step);
  // No drive was read for the first delay_ steps, so they get a neutral 0; the first drive read in
  // RunSteps lands at step + delay_.
  for (int32_t s = step; s < step + delay_; ++s) rollback_->SetLocalInput(s, 0);
  // Moved back so that (now - startMs_) / kStepMs equals step: a resume at step 500 puts startMs_
  // 5000 ms before now.
  startMs_ = now - step * kStepMs;
  remoteStep_ = step;
  remoteStepAt_ = now;
  // Nothing of this match is known to have arrived, so SendInputs sends from step on.
  remoteAck_ = step - 1;
  nextDelayCheckMs_ = now + 1000;
  // The first multiple of kChecksumSteps after step: step 0 gives kChecksumSteps, and step 2 *
  // kChecksumSteps gives 3 * kChecksumSteps.
  nextCheck_ = (step / kChecksumSteps + 1) * kChecksumSteps;
  // Empty rings, so a sum left from before a resume cannot pair with a new one.
  ownSums_.fill(TSum{});
  theirSums_.fill(TSum{});
  // Each -1 stands for none: no stall, no wait, no shown second, no resync yet.
  stalledSinceMs_ = -1;
  waitingSinceMs_ = -1;
  noticeSecond_ = -1;
  lastResync_ = -1;
  differingKept_ = false;
  phase_ = kPlaying;
  game_.StepDriven = true;
  game_.BeginOnlineRecording(step, hosting_ ? 1 : 2);
  SetNotice("");
  // Only a new room match logs its path; a resumed one does not log it again.
  if (room_ && step == 0) LogPath();
  LogLimited(kLineBegin, "Online: the match runs from step " + std::to_string(step) + " with an input delay of " +
                             std::to_string(delay_) + " steps (round trip " + std::to_string(link_.RoundTripMs(peer_)) +
                             " ms)");
}

void KANetSession::SendStart(int32_t step) {
  // The state is saved before BeginMatch touches anything, so the joiner loads exactly the state
  // the host begins from at step.
  SaveGameState(game_, state_);
  writer_.Start(step, token_, state_.Data(), state_.Size());
  SendReliable();
  BeginMatch(step);
}

void KANetSession::SendReliable() {
  // Reliable and flushed at once, not left for the flush at the end of the frame.
  link_.Send(peer_, writer_.Data(), writer_.Size(), true);
  link_.Flush();
}

// ---------------------------------------------------------------------------------------------
// Frame

void KANetSession::UpdateFrame() {
  // OnResync takes at most one resynchronisation per frame; the flag starts each frame cleared.
  resyncedThisFrame_ = false;
  if (phase_ != kIdle && phase_ != kEnded) {
    // Service delivers the link's callbacks, which may end the session; hence phase_ is checked
    // again before Quit.
    link_.Service(*this);
    if (phase_ != kEnded && game_.MenuActionPressed("Quit")) Leave();
  }
  const int64_t now = Now();
  if (noticeUntilMs_ > 0 && now >= noticeUntilMs_) SetNotice("");
  // Only the host has callers to time out and a beacon, which offers the game only while the host
  // waits or shakes hands.
  if (hosting_ && phase_ != kIdle && phase_ != kEnded) {
    LetGoOfSilentCallers(now);
    beacon_.Service(now, phase_ == kWaiting || phase_ == kHandshake);
  }
  KEXTimer* timer = kex()->Timer;
  const float frameTime = timer->FrameTime;
  switch (phase_) {
    case kPlaying:
      RunSteps(now);
      KeepPace(now);
      SendInputs();
      TakeChecksums();
      WatchStall(now);
      break;
    case kLost:
      WatchForOther(now);
      // A lost joiner keeps trying to connect and will send Rejoin; a lost host only waits for it.
      if (!hosting_ && phase_ == kLost) TryConnect(now);
      break;
    case kMeeting:
      UpdateMeeting(now);
      break;
    case kWaiting:
    case kHandshake:
      if (hosting_) {
        if (room_) WatchRoom(now);
        break;
      }
      // A room's joiner that has not begun a match within kConnectMs gives up, naming the path it
      // tried; the host broke out above and never times out here.
      if (room_ && now - since_ > kConnectMs) {
        Fail("The host of room " + meeting_.Code() + " did not answer over " +
             (roomPath_ == meeting_.Server() ? "the meeting server's relay" : "the direct path to " + host_) +
             ": ask the host to create a new room");
      } else if (now - since_ > kConnectMs) {
        const std::string where = host_ + ":" + std::to_string(port_);
        const std::string shown = ShownName(host_) + ":" + std::to_string(port_);
        // Connected but with no Start yet, as against no connection at all.
        if (phase_ == kHandshake) {
          Fail("The host at " + where + " did not start a match", "The host at " + shown + " did not start a match");
        } else {
          Fail("No answer from " + where, "No answer from " + shown);
        }
      } else {
        TryConnect(now);
      }
      break;
    case kIdle:
    case kEnded:
      // Outside an online match the game runs its usual frame.
      game_.UpdateFrame();
      break;
  }
  timer->SetFrameTime(frameTime);  // the presentation goes on by the measured frame
  // Sends what the frame queued, among it the unreliable Inputs packet.
  link_.Flush();
}

void KANetSession::TryConnect(int64_t now) {
  // Nothing while connected or before the retry time set by Join, UpdateMeeting, LoseConnection or
  // the last try.
  if (link_.IsConnected(peer_) || now < nextAttemptMs_) return;
  std::string error;
  // A room's joiner keeps its port: the one the routers on the way and the meeting server know.
  if (room_) {
    link_.ConnectTo(roomPath_);
  } else {
    link_.Connect(host_, port_, error);
  }
  nextAttemptMs_ = now + kRetryMs;
}

// Sums both local slots: a held key sets -1 or 1, Down winning over Up, and each pad's steering is
// added. The sum is clamped and scaled: Up held with a pad at 0.5 gives -0.5, which rounds to -64.
int8_t KANetSession::LocalDrive() const {
  const TOptions& options = game_.Options();
  float drive = 0.0f;
  for (int32_t side = 1; side <= 2; ++side) {
    const TPlayerOptions& player = options.Players[side - 1];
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
  // Steps due by the clock since startMs_.
  int32_t due = static_cast<int32_t>((now - startMs_) / kStepMs);
  // With NextStep at 100 and due at 120, startMs_ moves 120 ms later and due becomes 108, so no
  // more than kMostStepsPerFrame steps run this frame.
  if (due - rollback_->NextStep() > kMostStepsPerFrame) {
    // Far behind the clock (a stall): go on from here rather than race through the gap.
    startMs_ += (due - rollback_->NextStep() - kMostStepsPerFrame) * kStepMs;
    due = rollback_->NextStep() + kMostStepsPerFrame;
  }
  // Read once a frame and used for every step set this frame; a driveSource_, when given, supplies
  // each step's drive instead.
  const int8_t drive = driveSource_ ? 0 : LocalDrive();
  while (rollback_->NextStep() < due) {
    const int32_t step = rollback_->NextStep();
    // Each step's local input is set delay_ steps ahead, and only where none is set yet, since a
    // set input may already have been sent.
    for (int32_t s = step; s <= step + delay_; ++s) {
      if (!rollback_->HasLocalInput(s)) rollback_->SetLocalInput(s, driveSource_ ? driveSource_(s, driveContext_) : drive);
    }
    if (!rollback_->CanAdvance()) {  // too far ahead of the other side: wait for its inputs
      if (stalledSinceMs_ < 0) stalledSinceMs_ = now;
      // The longest time the match has stood still so far.
      longestStallMs_ = std::max(longestStallMs_, now - stalledSinceMs_);
      return;
    }
    rollback_->Advance();
  }
  // Only a pass that runs every step due ends a stall: inputs that trickle in a step at a time
  // keep the match as good as still.
  stalledSinceMs_ = -1;
}

void KANetSession::KeepPace(int64_t now) {
  // The side that runs ahead of the other slows down by a millisecond a frame until they meet.
  const uint32_t roundTrip = link_.RoundTripMs(peer_);
  // The other side's step now, guessed from its last reported step plus the time since and half
  // the round trip: reported 1000, 30 ms ago, round trip 40 ms gives 1000 + 50 / 10 = 1005. This
  // side slows only when more than one step ahead of that.
  const int64_t theirs = remoteStep_ + (now - remoteStepAt_ + roundTrip / 2) / kStepMs;
  if (rollback_->NextStep() > theirs + 1) startMs_ += 1;
  if (now < nextDelayCheckMs_) return;
  // The round trip measured at the start is rough; the delay follows it once a second, and comes
  // down only with some room, so that it does not flicker at a boundary.
  nextDelayCheckMs_ = now + 1000;
  const int32_t up = DelayFor(roundTrip);
  const int32_t down = DelayFor(roundTrip + kDelayMarginMs);
  // Rises at once when the round trip asks for more, falls only when even round trip + 10 ms asks
  // for less. From 2 steps: 41 ms raises it to 3; 15 ms keeps 2, since 25 ms still gives 2; 10 ms
  // lowers it to 1.
  const int32_t delay = up > delay_ ? up : (down < delay_ ? down : delay_);
  if (delay == delay_) return;
  delay_ = delay;
  LogLimited(kLineDelay, "Online: input delay now " + std::to_string(delay_) + " steps (round trip " +
                             std::to_string(roundTrip) + " ms)");
}

void KANetSession::SendInputs() {
  // Only inputs already set: once sent, the other side holds them for good, so an input sent before
  // its step's drive was read (the delay has just risen) would part the two matches.
  const int32_t last = rollback_->LastLocalInput();
  // Starts after the last input the other side confirmed, but sends at most the newest
  // kNetMostInputs: acknowledged to 90 with inputs to 100 sends 91..100; acknowledged to 10 sends
  // 37..100.
  const int32_t first = std::max(remoteAck_ + 1, last - kNetMostInputs + 1);
  // Zero when all is acknowledged; the packet still goes out carrying ack and step.
  const int32_t count = std::max(0, last - first + 1);
  int8_t drives[kNetMostInputs];
  for (int32_t i = 0; i < count; ++i) drives[i] = rollback_->LocalInput(first + i);
  // The ack tells the other side which of its inputs arrived, and NextStep feeds its KeepPace.
  // Sent unreliably every frame: a lost packet is covered by the next, which repeats every
  // unacknowledged input.
  writer_.Inputs(rollback_->ConfirmedRemote(), rollback_->NextStep(), first, drives, count);
  link_.Send(peer_, writer_.Data(), writer_.Size(), false);
}

void KANetSession::TakeChecksums() {
  // Every kChecksumSteps-th step, once it is final on this side.
  while (nextCheck_ <= rollback_->LatestFinalStep()) {
    const int32_t step = nextCheck_;
    nextCheck_ += kChecksumSteps;
    const KAGStateBuffer* state = rollback_->FinalState(step);
    // A step whose final state is no longer held is skipped.
    if (state == nullptr) continue;
    if (hosting_) {
      // The host files its own sum in that step's ring slot; CompareChecksums pairs it with the
      // joiner's in whatever order the two arrive.
      ownSums_[static_cast<size_t>(step / kChecksumSteps) % ownSums_.size()] = {step, state->Checksum()};
      CompareChecksums(step);
    } else {
      // The joiner only reports, reliably; the host compares.
      writer_.Checksum(step, state->Checksum());
      SendReliable();
      ++checks_;
    }
  }
}

// Compares only when both slots hold this very step, then empties both, so each pair counts once;
// a slot taken over by a later step leaves the earlier one uncompared.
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
  // Both sides go on from the host's newest final state, not from the step that differed.
  const int32_t from = rollback_->LatestFinalStep();
  const KAGStateBuffer* state = rollback_->FinalState(from);
  LogLimited(kLineDiffer, "Online: the match states differ at step " + std::to_string(step) + " (" + sums +
                              "); both sides go on from the host's state of step " + std::to_string(from));
  // Replays are kept once a match, for the first difference only.
  if (!differingKept_ && state != nullptr) {
    const std::string own = KeepDifferingReplay(from, state, "host");
    if (!own.empty()) {
      KEXConsole::Log("Online: the replays of both sides up to step " + std::to_string(from) + " are kept beside the log: " +
                      own + " (this side) and " + DifferingReplayName(from, "joiner") + " (the other side)");
    }
  }
  // One resynchronisation a step: the joiner takes each step's only once.
  if (state == nullptr || from <= lastResync_) return;
  lastResync_ = from;
  // The whole state goes reliably to the joiner, which replaces its own in OnResync.
  writer_.Resync(from, state->Data(), state->Size());
  SendReliable();
  ++resyncs_;
}

// ---------------------------------------------------------------------------------------------
// Waiting for the other player

void KANetSession::WatchStall(int64_t now) {
  // A stall shorter than kStallMs is left unreported; once the inputs flow again, any wait that
  // was shown ends.
  if (stalledSinceMs_ < 0 || now - stalledSinceMs_ < kStallMs) {
    if (waitingSinceMs_ >= 0) {
      waitingSinceMs_ = -1;
      noticeSecond_ = -1;
      SetNotice("");
      LogLimited(kLineResumed, "Online: the other player's inputs arrive again");
    }
    return;
  }
  // The wait starts once, and WatchForOther counts kGraceMs down from here.
  if (waitingSinceMs_ < 0) {
    waitingSinceMs_ = now;
    LogLimited(kLineStalled, "Online: no inputs from the other player; waiting up to 15 s for them");
  }
  WatchForOther(now);
}

void KANetSession::LoseConnection(int64_t now) {
  phase_ = kLost;
  // No connection is the peer any more, so packets of the old one are no longer taken as the other
  // player's.
  peer_ = 0;
  // A wait that began with the inputs standing still goes on counting.
  if (waitingSinceMs_ < 0) {
    waitingSinceMs_ = now;
    noticeSecond_ = -1;
  }
  // A lost joiner tries to reconnect at once.
  nextAttemptMs_ = now;
  LogLimited(kLineLost, "Online: the connection is lost; waiting up to 15 s for the other player");
}

void KANetSession::WatchForOther(int64_t now) {
  // Grace left since the wait began, whether it began with a stall or with the lost connection.
  const int64_t left = kGraceMs - (now - waitingSinceMs_);
  if (left <= 0) {
    HandOver("The other player did not come back: the computer plays their side");
    return;
  }
  // Rounded up, so 14001 ms shows 15 s and 1 ms shows 1 s; the notice changes only when the shown
  // second does.
  const int32_t seconds = static_cast<int32_t>((left + 999) / 1000);
  if (seconds != noticeSecond_) {
    noticeSecond_ = seconds;
    SetNotice("Connection lost: waiting for the other player (" + std::to_string(seconds) + " s)");
  }
}

// ---------------------------------------------------------------------------------------------
// Endings

void KANetSession::Leave() {
  // Calling again after an ending does nothing.
  if (phase_ == kIdle || phase_ == kEnded) return;
  const bool inMatch = InMatch();
  // The recording ends before anything else of the match is torn down.
  if (inMatch) game_.FinishRecording();
  if (room_) meeting_.Leave();
  writer_.Leave();
  // Leave goes out reliably and flushed before the link closes.
  SendReliable();
  link_.Close();
  beacon_.Close();
  phase_ = kEnded;
  waitingSinceMs_ = -1;
  game_.StepDriven = false;
  KEXConsole::Log("Online: left the match");
  if (inMatch) LogSummary();
  SetNotice("");
  // Before a match there is nothing to finish: straight back to the main menu.
  if (!inMatch) {
    game_.SetState(kStateMainMenu);
    return;
  }
  // Only this side's player may enter the high-score table here.
  if (KAGPlayer* other = game_.GetPlayer(hosting_ ? 2 : 1)) other->Control = kControlComputer;
  // The match goes to its usual end, with Quit chosen in the menu.
  game_.MenuItem = kMenuQuit;
  game_.EndMatch();
}

void KANetSession::HandOver(const std::string& why) {
  // No Leave is sent: the other side has left or is gone.
  game_.FinishRecording();  // the online match ends here; the computer's play is not part of it
  if (KAGPlayer* other = game_.GetPlayer(hosting_ ? 2 : 1)) other->Control = kControlComputer;
  // The game now steps by itself, as in a local match, with the computer on the other side.
  game_.StepDriven = false;
  link_.Close();
  beacon_.Close();
  phase_ = kEnded;
  waitingSinceMs_ = -1;
  KEXConsole::Log("Online: " + why);
  LogSummary();
  SetNotice(why, kNoticeMs);
}

std::string KANetSession::DifferingReplayName(int32_t step, const char* side) const {
  // Both sides began from the host's state: its checksum names the match on both.
  const KAGReplay& replay = game_.Recorder().Replay();
  KAGStateBuffer start;
  start.Assign(replay.StartState.data(), replay.StartState.size());
  char name[80];
  // The same stem on both sides for one difference, told apart only by the side, "host" or
  // "joiner".
  std::snprintf(name, sizeof name, "karom-differ-%08x-step-%d-%s.karomreplay", start.Checksum(), step, side);
  return name;
}

std::string KANetSession::KeepDifferingReplay(int32_t step, const KAGStateBuffer* state, const char* side) {
  const KAGReplayRecorder& recorder = game_.Recorder();
  // Only an online recording that reaches back to step is kept; otherwise an empty name is
  // returned.
  if (!recorder.Active() || recorder.Replay().Kind != KAGReplayKind::Online || step < recorder.FirstStep()) return {};
  differingKept_ = true;
  const std::string name = DifferingReplayName(step, side);
  // Without the extension, which StatePath adds itself.
  const std::string stem = name.substr(0, name.size() - std::string(".karomreplay").size());
  const std::string path = KEXFileSystem::NativePath(kex()->FileSystem->StatePath(stem, "karomreplay"));
  const uint32_t checksum = state != nullptr ? state->Checksum() : 0;
  std::string error;
  // The snapshot runs from the recording's first step up to step; the state's checksum goes with
  // it when this side has a state.
  if (!recorder.WriteSnapshot(path, static_cast<size_t>(step - recorder.FirstStep()), state != nullptr ? &checksum : nullptr,
                              error)) {
    KEXConsole::Log("Online: this side's replay of the difference cannot be kept: " + error);
    return {};
  }
  return name;
}

void KANetSession::LogSummary() {
  KEXConsole::Log("Online: the match ended at step " + std::to_string(rollback_->NextStep()) + "; " +
                  std::to_string(checks_) + " checksums compared, " + std::to_string(resyncs_) +
                  " resynchronisations, " + std::to_string(malformed_) + " malformed packets dropped");
}

// shown is the screen text, for when the logged text carries a name too long for the screen; an
// empty one shows why.
void KANetSession::Fail(const std::string& why, const std::string& shown) {
  game_.FinishRecording();
  link_.Close();
  beacon_.Close();
  phase_ = kEnded;
  game_.StepDriven = false;
  game_.SetState(kStateMainMenu);
  KEXConsole::Log("Online: " + why);
  SetNotice("");
  game_.ShowOnlineError(shown.empty() ? why : shown);
}

// ---------------------------------------------------------------------------------------------
// The link's news

void KANetSession::LinkConnected(NetConnection connection) {
  // A joiner's connection is always its peer, and the joiner speaks first.
  if (!hosting_) {
    peer_ = connection;
    if (phase_ == kWaiting) phase_ = kHandshake;
    // The joiner speaks first: a new player says hello, a player who lost the connection shows
    // the seat token.
    if (phase_ == kLost) {
      writer_.Rejoin(kNetProtocol, kThisVersion, RulesChecksum(game_.Gameplay()), token_);
    } else {
      writer_.Hello(kNetProtocol, kThisVersion, RulesChecksum(game_.Gameplay()));
    }
    SendReliable();
    return;
  }
  // On the host every new connection is a caller held in a free slot until it says hello within
  // kHelloMs.
  for (TCaller& caller : callers_) {
    if (caller.Connection != 0) continue;
    caller = {connection, Now()};
    ShowCallers();
    return;
  }
  link_.Drop(connection);  // the link holds no more connections than there are places
}

void KANetSession::LinkDisconnected(NetConnection connection) {
  // A caller that never became the peer is simply forgotten.
  if (connection != peer_) {
    ForgetCaller(connection);
    return;
  }
  // The peer lost mid-match gets a grace period; before a match the joiner goes back to kWaiting
  // and TryConnect tries again.
  if (phase_ == kPlaying) {
    LoseConnection(Now());
    return;
  }
  peer_ = 0;
  if (phase_ == kHandshake) phase_ = kWaiting;  // the joiner tries again
}

void KANetSession::ForgetCaller(NetConnection connection) {
  // Frees the slot only; the connection itself is not dropped here.
  for (TCaller& caller : callers_) {
    if (caller.Connection == connection) caller = TCaller{};
  }
  ShowCallers();
}

void KANetSession::ShowCallers() {
  // Only for a host before its match: kHandshake while any caller waits, else kWaiting.
  if (!hosting_ || (phase_ != kWaiting && phase_ != kHandshake)) return;
  const bool any = std::any_of(callers_.begin(), callers_.end(), [](const TCaller& c) { return c.Connection != 0; });
  phase_ = any ? kHandshake : kWaiting;
}

void KANetSession::LetGoOfSilentCallers(int64_t now) {
  for (TCaller& caller : callers_) {
    // Connections that said nothing within kHelloMs are dropped and their slots freed.
    if (caller.Connection == 0 || now - caller.SinceMs < kHelloMs) continue;
    link_.Drop(caller.Connection);
    caller = TCaller{};
    LogLimited(kLineSilentCaller, "Online: a caller that did not say hello within " + std::to_string(kHelloMs / 1000) +
                                      " s was let go");
  }
  ShowCallers();
}

void KANetSession::LinkReceived(NetConnection connection, const uint8_t* data, size_t size) {
  KANetMessage message;
  // Anything unreadable, or any message from a caller other than Hello or Rejoin, is dropped and
  // counted.
  if (!ReadNetMessage(data, size, message)) {
    Malformed();
  } else if (connection == peer_) {
    FromPeer(message);
  } else if (hosting_ && (message.Kind == kNetHello || message.Kind == kNetRejoin)) {
    OnHello(connection, message);
  } else {
    Malformed();  // a caller says hello first
  }
}

void KANetSession::FromPeer(const KANetMessage& message) {
  // A kind the receiving role never gets, such as a Checksum reaching the joiner, is counted as
  // malformed.
  bool understood = true;
  switch (message.Kind) {
    case kNetHello:
    case kNetRejoin: understood = false; break;  // the player has said hello already
    case kNetWelcome:
      understood = !hosting_ && phase_ != kPlaying;
      if (understood) LogLimited(kLineWelcome, "Online: connected to " + VersionText(message.Protocol, message.Version));
      break;
    case kNetRefuse: understood = !hosting_; if (understood) OnRefuse(message); break;
    case kNetStart: understood = !hosting_; if (understood) OnStart(message); break;
    // Inputs flow both ways; OnInputs itself ignores them outside kPlaying.
    case kNetInputs: OnInputs(message); break;
    case kNetChecksum: understood = hosting_; if (understood) OnChecksum(message); break;
    case kNetResync: understood = !hosting_; if (understood) OnResync(message); break;
    case kNetLeave:
      // The other player leaving ends an ongoing match with the computer in their place, and any
      // earlier stage with a failure.
      if (InMatch()) {
        HandOver("The other player left the match: the computer plays their side");
      } else {
        Fail("The other side ended the connection");
      }
      break;
  }
  if (!understood) Malformed();
}

void KANetSession::OnHello(NetConnection connection, const KANetMessage& message) {
  // A hello in time ends the caller's timeout; the connection is then either seated or turned away
  // below.
  ForgetCaller(connection);  // it said hello in time
  if (Refused(connection, message)) return;
  const bool rejoin = message.Kind == kNetRejoin;
  // Before a match a Rejoin has no seat to return to, and a Hello takes the seat and starts at
  // step 0.
  if (phase_ == kWaiting || phase_ == kHandshake) {
    if (rejoin) {
      LogLimited(kLineSeat, "Online: a caller with a seat token of no match here was turned away");
      TurnAway(connection, kRefuseSeat);
      return;
    }
    Seat(connection);
    LogLimited(kLineJoined, "Online: a player joined");
    SendStart(0);
    return;
  }
  // Outside these phases and outside a match, the hello gets no answer.
  if (!InMatch()) return;
  if (!rejoin) {
    LogLimited(kLineFull, "Online: a caller was turned away: the match has both its players");
    TurnAway(connection, kRefuseFull);
    return;
  }
  // Only the token this host sent in Start gets the seat back.
  if (message.Token != token_) {
    LogLimited(kLineSeat, "Online: a caller with a wrong seat token was turned away");
    TurnAway(connection, kRefuseSeat);
    return;
  }
  // The player is back, perhaps before their old connection was noticed lost.
  if (peer_ != 0) link_.Drop(peer_);
  Seat(connection);
  LogLimited(kLineBack, "Online: the other player came back");
  // The match resumes from the host's current step, with that state sent in Start.
  SendStart(rollback_->NextStep());
}

bool KANetSession::Refused(NetConnection connection, const KANetMessage& message) {
  // Protocol and version text must match exactly.
  if (message.Protocol != kNetProtocol || message.Version != kThisVersion) {
    LogLimited(kLineVersion, "Online: a player with " + VersionText(message.Protocol, message.Version) +
                                 " was turned away; this is " + ThisVersion());
    TurnAway(connection, kRefuseVersion);
    return true;
  }
  if (message.Rules != RulesChecksum(game_.Gameplay())) {
    LogLimited(kLineRules, "Online: a player with other GAMEPLAY settings was turned away");
    TurnAway(connection, kRefuseRules);
    return true;
  }
  return false;
}

void KANetSession::TurnAway(NetConnection connection, uint8_t reason) {
  writer_.Refuse(reason, kNetProtocol, kThisVersion);
  link_.Send(connection, writer_.Data(), writer_.Size(), true);
  // The Refuse is sent reliably before the connection is hung up.
  link_.Hangup(connection);
}

void KANetSession::Seat(NetConnection connection) {
  peer_ = connection;
  // Both callers of Seat send Start right after, so Welcome always comes first.
  writer_.Welcome(kNetProtocol, kThisVersion);
  SendReliable();
}

void KANetSession::OnRefuse(const KANetMessage& message) {
  std::string why;
  // kRefuseSeat and any other reason share the last text.
  switch (message.Reason) {
    case kRefuseVersion: why = "The host runs " + VersionText(message.Protocol, message.Version) + "; this is " + ThisVersion(); break;
    case kRefuseRules: why = "The host plays with other GAMEPLAY settings"; break;
    case kRefuseFull: why = "The host's match already has both its players"; break;
    default: why = "The host did not take this player back"; break;
  }
  // Within a match the computer takes the other side; otherwise the attempt fails.
  if (InMatch()) {
    HandOver(why + ": the computer plays their side");
  } else {
    Fail(why);
  }
}

void KANetSession::OnStart(const KANetMessage& message) {
  // A new match starts at step 0; a resumed one near where this side stood still.
  const bool fits = phase_ == kHandshake ? message.Step == 0 : phase_ == kLost && rollback_->WithinReach(message.Step);
  if (!fits) {
    Malformed();
    return;
  }
  // Copied, since message.State points into the packet.
  state_.Assign(message.State, message.StateSize);
  if (!LoadGameState(game_, state_)) {
    Malformed();
    Fail("The host sent a match that cannot be read");
    return;
  }
  // Kept for a later Rejoin.
  token_ = message.Token;
  BeginMatch(message.Step);
}

void KANetSession::OnInputs(const KANetMessage& message) {
  if (phase_ != kPlaying) return;
  const int32_t lastLocal = rollback_->LastLocalInput();
  // The other side's acknowledgement never goes back and never beyond this side's last input: from
  // 50 with last input 80, an ack of 90 gives 80 and one of 40 keeps 50.
  remoteAck_ = std::clamp(message.Ack, remoteAck_, lastLocal);
  // Only newer news moves the other side's step, so a late packet cannot pull KeepPace's estimate
  // back.
  if (message.Step > remoteStep_) {
    remoteStep_ = message.Step;
    remoteStepAt_ = Now();
  }
  for (int32_t i = 0; i < message.Count; ++i) rollback_->AddRemoteInput(message.First + i, message.Drives[i]);
}

void KANetSession::OnChecksum(const KANetMessage& message) {
  if (phase_ != kPlaying) return;
  // Filed in the ring whatever the host's progress; if the host's own sum is not there yet, the
  // comparison waits for TakeChecksums.
  theirSums_[static_cast<size_t>(message.Step / kChecksumSteps) % theirSums_.size()] = {message.Step, message.Checksum};
  CompareChecksums(message.Step);
}

void KANetSession::OnResync(const KANetMessage& message) {
  // This side's own state of that step, before the host's replaces it.
  KAGStateBuffer own;
  const KAGStateBuffer* ownState = rollback_->SavedState(message.Step);
  if (ownState != nullptr) own.Assign(ownState->Data(), ownState->Size());
  // The host sends at most one a second, each of a later step and near this side's own.
  if (phase_ != kPlaying || resyncedThisFrame_ || message.Step <= lastResync_ ||
      !rollback_->Resync(message.Step, message.State, message.StateSize)) {
    Malformed();
    return;
  }
  resyncedThisFrame_ = true;
  lastResync_ = message.Step;
  ++resyncs_;
  LogLimited(kLineResync, "Online: the host's state of step " + std::to_string(message.Step) + " replaces this side's");
  if (!differingKept_) {
    // The joiner's side of the first difference is kept, from its own state copied before the
    // host's replaced it.
    const std::string kept = KeepDifferingReplay(message.Step, ownState != nullptr ? &own : nullptr, "joiner");
    if (!kept.empty()) KEXConsole::Log("Online: this side's replay up to step " + std::to_string(message.Step) + " is kept beside the log: " + kept);
  }
}
